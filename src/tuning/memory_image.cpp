// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/memory_image.h"

#include <algorithm>
#include <cstring>

namespace tevarro {

void MemoryImage::Assign(std::span<const std::uint8_t> bytes) {
  buffer.assign(bytes.begin(), bytes.end());
  // The extra zero byte keeps the buffer one longer than length, which counts only the given
  // bytes.
  buffer.push_back(0);
  length = bytes.size();
}

void MemoryImage::Assign(std::string_view bytes) {
  Assign(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void MemoryImage::Release() {
  buffer.clear();
  buffer.shrink_to_fit();
  length = 0;
}

void ReadBytesAt(std::span<const std::uint8_t> image, std::uint64_t pos, std::uint8_t* out, std::size_t count) {
  // Zeroing first covers both the early return and a short copy: 4 bytes from position 8 of a
  // 10-byte image give two bytes and two zeros.
  std::memset(out, 0, count);
  if (pos >= image.size()) return;
  std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, image.size() - pos));
  std::memcpy(out, image.data() + pos, n);
}

}  // namespace tevarro
