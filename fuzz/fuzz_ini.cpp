// SPDX-License-Identifier: GPL-3.0-or-later
// Settings and language files are edited by hand: any bytes must load without harm.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/ini_file.h"
#include "shell/settings.h"
#include "shell/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tevarro::IniFile ini = tevarro::IniFile::FromBytes(bytes);
  tevarro::Settings settings;
  tevarro::ReadSettingsFile(ini, settings, "/nonexistent/", {"/dev/ttyS0"});
  tevarro::WriteSettings(ini, settings);
  (void)ini.ToBytes();
  return 0;
}
