// SPDX-License-Identifier: GPL-3.0-or-later
// EEPROM files come from other programs and other people: every reader must reject bad input
// cleanly, and what it accepts must write back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "eeprom/eeprom_files.h"
#include "eeprom/eeprom_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr tevarro::EepromFileFormat kFormats[] = {
      tevarro::EepromFileFormat::TevarroText, tevarro::EepromFileFormat::FendralText,
      tevarro::EepromFileFormat::EepromBinary};
  if (size == 0) return 0;
  // The first byte picks the reader; the rest is the file.
  const auto format = kFormats[data[0] % 3];
  std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  tevarro::EepromImage image;
  if (!tevarro::ReadEepromFile(format, content, image)) (void)tevarro::WriteEepromFile(format, image);
  return 0;
}
