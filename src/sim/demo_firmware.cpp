// SPDX-License-Identifier: GPL-3.0-or-later
// Flash chip 1 of the demonstration decoder: a firmware image as a decoder carries it, with a
// valid checksum block, so that reading, checking and re-sending it behave as with a real board.
#include <cstring>
#include <string_view>

#include "jtag/firmware_checksum.h"
#include "sim/decoder_memories.h"
#include "sim/flash_chip.h"

namespace tevarro::sim {

namespace {

// The firmware proper ends a little after the checksum block; the rest of the chip is erased.
constexpr std::size_t kFirmwareEnd = 0x140000;

}  // namespace

void FillDemoFirmware(DecoderMemories& m) {
  m.flash1.assign(Am29lv160dtLayout().back(), 0xFF);
  std::uint8_t* image = m.flash1.data();
  // Code and data: a deterministic mix that looks like machine code (no long runs, few FFs).
  std::uint32_t x = 0x2D4CD041;
  for (std::size_t i = 0; i < kChecksumBlockOffset; ++i) {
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

  std::vector<std::uint8_t> firmware(m.flash1.begin(), m.flash1.begin() + kFirmwareEnd);
  LogView discard;
  PlaceFirmwareChecksumBlock(firmware, discard);
  std::copy(firmware.begin(), firmware.end(), m.flash1.begin());
}

}  // namespace tevarro::sim
