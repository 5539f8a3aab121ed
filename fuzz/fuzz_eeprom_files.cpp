// SPDX-License-Identifier: GPL-3.0-or-later
// EEPROM files come from other programs and other people: every reader must reject bad input
// cleanly, and what it accepts must write back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "eeprom/eeprom_files.h"
#include "eeprom/eeprom_image.h"
#include "shell/message_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view content(reinterpret_cast<const char*>(data), size);
  // The catalogue only lends the readers their message texts: built once.
  static const tevarro::MessageCatalogue catalogue;
  for (auto format : {tevarro::EepromFileFormat::TevarroText, tevarro::EepromFileFormat::FendralText,
                      tevarro::EepromFileFormat::EepromBinary}) {
    tevarro::EepromImage image;
    if (!tevarro::ReadEepromFile(format, content, image, catalogue)) (void)tevarro::WriteEepromFile(format, image);
  }
  return 0;
}
