// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The target-memory image the tuning tables are read from and rebuilt into: a FLASH dump holding
// both tables, or a RAM dump holding bare channel records. The buffer is always one byte longer
// than the length, as every producer (file load, JTAG read) hands it over.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tevarro {

// Table images are memory dumps of a flash chip or of RAM: far larger is not a table image.
inline constexpr std::uint64_t kMaxTableImageBytes = 64ull << 20;

struct MemoryImage {
  std::vector<std::uint8_t> buffer;  // length + 1 bytes while an image is held
  std::uint64_t length = 0;
  // The image holds a table image whose tables are shown.
  bool TableImageLoaded = false;
  // The shown channel table came from a RAM table.
  bool RamTableMode = false;

  // Replaces the bytes (the flags are the caller's business).
  void Assign(std::span<const std::uint8_t> bytes);
  void Assign(std::string_view bytes);
  // Drops the bytes: length 0.
  void Release();
  std::span<const std::uint8_t> Bytes() const { return {buffer.data(), static_cast<std::size_t>(length)}; }
  std::span<std::uint8_t> MutableBytes() { return {buffer.data(), static_cast<std::size_t>(length)}; }
};

// Reading and writing never go past the end of an image: missing bytes read as zero.
inline std::uint8_t ByteAt(std::span<const std::uint8_t> image, std::uint64_t pos) {
  return pos < image.size() ? image[pos] : 0;
}
// count bytes from pos, zero-filled where the image ends.
void ReadBytesAt(std::span<const std::uint8_t> image, std::uint64_t pos, std::uint8_t* out, std::size_t count);
// Whether count bytes from pos lie wholly inside the image.
inline bool FitsAt(std::span<const std::uint8_t> image, std::uint64_t pos, std::uint64_t count) {
  return pos <= image.size() && count <= image.size() - pos;
}

}  // namespace tevarro
