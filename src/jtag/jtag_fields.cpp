// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_fields.h"

#include "shell/configuration.h"
#include "shell/hex.h"
#include "shell/settings_store.h"

namespace tevarro {

std::string EditJtagAddress(std::string_view text) { return FilterHexText(text, kJtagAddresses[0]); }

std::string LeaveJtagAddress(std::string_view text) {
  std::string t(text.size() > 8 ? kJtagAddresses[0] : text);
  const std::int64_t v = HexToInt64(t);
  return IntToHex(static_cast<std::uint64_t>(v < 0 ? 0 : v) & 0xFFFFFFFCu, 8);
}

std::string EditJtagLength(std::string_view text) { return FilterHexText(text, kJtagLengths[4]); }

std::string LeaveJtagLength(std::string_view text) {
  std::string t(text);
  std::int64_t v = HexToInt64(t);
  if (v == 0) t = kJtagLengths[0];
  if (t.size() > 6) t = kJtagLengths[4];
  v = HexToInt64(t);
  return IntToHex(static_cast<std::uint64_t>(v < 0 ? 0 : v) & 0xFFFFFCu, 6);
}

JtagSource CurrentJtagSource(const Settings& s) {
  if (s.UsarFirmJtagArchivo) return JtagSource::File;
  if (s.UsarFirmJtagEeprom) return JtagSource::Eeprom;
  if (s.UsarFirmJtagImagen) return JtagSource::Frame;
  if (s.UsarFirmJtagFlashTable) return JtagSource::FlashTable;
  if (s.UsarFirmJtagRamTable) return JtagSource::RamTable;
  return JtagSource::File;
}

void ChooseJtagSource(Settings& s, JtagSource source) {
  s.UsarFirmJtagRamTable = source == JtagSource::RamTable;
  s.UsarFirmJtagFlashTable = source == JtagSource::FlashTable;
  s.UsarFirmJtagImagen = source == JtagSource::Frame;
  s.UsarFirmJtagEeprom = source == JtagSource::Eeprom;
  s.UsarFirmJtagArchivo = source == JtagSource::File;
  // The presets are those the settings load applies to the stored choice.
  ApplyJtagSourcePreset(s);
}

}  // namespace tevarro
