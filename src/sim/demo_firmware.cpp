// SPDX-License-Identifier: GPL-3.0-or-later
// Flash chip 1 of the demonstration decoder: a firmware image as a decoder carries it, with a
// valid checksum block, so that reading, checking and re-sending it behave as with a real board.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "sim/decoder_memories.h"
#include "sim/flash_chip.h"

namespace tevarro::sim {

namespace {

// The firmware proper ends a little after the checksum block; the rest of the chip is erased.
constexpr std::size_t kFirmwareEnd = 0x140000;

// The checksum block the decoder's loader checks: twenty CRC-32 values, most significant byte
// first, one per 64 KiB segment of what lies before the block (the last segment shorter).
constexpr std::size_t kChecksumBlockAt = 0x13FC00;
constexpr std::size_t kSegment = 0x10000;
constexpr int kSegments = 20;

// CRC-32 as IEEE 802.3 and zlib have it: reflected polynomial, all ones in, complemented out.
constexpr std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t n) {
  static constexpr std::array<std::uint32_t, 256> kTable = CrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = kTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void PlaceChecksumBlock(std::uint8_t* image) {
  for (int k = 0; k < kSegments; ++k) {
    const std::size_t from = static_cast<std::size_t>(k) * kSegment;
    const std::uint32_t crc = Crc32(image + from, std::min(kSegment, kChecksumBlockAt - from));
    for (int b = 0; b < 4; ++b)
      image[kChecksumBlockAt + 4 * static_cast<std::size_t>(k) + static_cast<std::size_t>(b)] =
          static_cast<std::uint8_t>(crc >> (24 - 8 * b));
  }
}

}  // namespace

void FillDemoFirmware(DecoderMemories& m) {
  m.flash1.assign(Am29lv160dtLayout().back(), 0xFF);
  std::uint8_t* image = m.flash1.data();
  // Code and data: a deterministic mix that looks like machine code (no long runs, few FFs).
  std::uint32_t x = 0x2D4CD041;
  for (std::size_t i = 0; i < kChecksumBlockAt; ++i) {
    x = x * 1103515245u + 12345u;
    image[i] = static_cast<std::uint8_t>(x >> 16);
  }
  constexpr std::string_view kHeader = "BCT14xx STi5512 K7003 SW 2.31 (demo)";
  std::memcpy(image + 0x20, kHeader.data(), kHeader.size());
  // Text the software shows: menu strings in a table near the end of the image.
  using namespace std::string_view_literals;
  constexpr std::string_view kStrings =
      "Instalacion\0Lista de canales\0Idioma\0Control paterno\0Actualizar software\0Antena\0"sv;
  std::memcpy(image + 0x130000, kStrings.data(), kStrings.size());

  static_assert(kFirmwareEnd >= kChecksumBlockAt + 4 * kSegments);
  PlaceChecksumBlock(image);
}

}  // namespace tevarro::sim
