// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration's files: the settings file read and written, the defaults restored, and the
// decoder-model, flash-chip and symbol-rate files of the data directory read into the settings.
#include "shell/configuration.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/catalogue_keys.h"
#include "shell/flash_chip_file.h"
#include "shell/hex_text.h"
#include "shell/ini_file.h"
#include "shell/language.h"
#include "shell/settings_store.h"

namespace tevarro {


// Fills the shared Settings from disk, writes them back, restores the defaults and lists what a
// restore would change. On loading, the stored selections are read first, then the language, and
// then each selection is turned into its effect, with signals raised along the way; subscribers
// must therefore be connected before the load. A decoder model supplies both flash start addresses
// and types, which in turn select the chip files. Model, chip and symbol-rate files share one
// scheme: the entry's name plus ".ini", with the values in a section of that same name.
void Configuration::LoadSettings(std::vector<SerialPortInfo> ports, const LocaleEnvironment& locale) {
  IniFile ini = LayeredSettingsFile(folders_);
  // The settings store a port as an index, so the order must not depend on how the system lists
  // the ports: ttyUSB0 and ttyS0 in that order give ttyS0 index 0. Names and descriptions are
  // filled in one loop to keep their indexes matched.
  std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::vector<std::string> names;
  settings_.serial_port_descriptions.clear();
  for (const auto& p : ports) {
    names.push_back(p.name);
    settings_.serial_port_descriptions.push_back(p.description);
  }
  ReadSettingsFile(ini, settings_, folders_, names);
  // Needs the language list and stored index that ReadSettingsFile has just filled in, and must
  // come before the language is loaded.
  settings_.Idioma = StartLanguageIndex(ini, settings_.Idioma, settings_.languages, folders_, locale);

  const std::string language = ValidIndex(settings_.Idioma, settings_.languages)
                                   ? settings_.languages[static_cast<std::size_t>(settings_.Idioma)]
                                   : std::string();
  LoadLanguage(catalogue_, folders_, language);
  settings_.models[0] = catalogue_.Text(Key::CustomModel);
  language_loaded.Emit();

  LoadSymbolRates();
  ApplyChannelCount();
  ApplyTransponderCount();
  settings_.TrapAdr = FilterHexText(settings_.TrapAdr, kTrapAddresses[0]);
  // The custom model's chips are loaded from their settings; a model (or a hand-edited index that
  // names no entry) leaves them to ApplyModelSelection.
  if (settings_.Model == 0) {
    for (int chip : {1, 2}) {
      Flash(chip).start_address = FilterHexText(Flash(chip).start_address, kFlashStartAddresses[0]);
      LoadFlashDefinition(chip);
    }
  }
  // For the custom model this only unlocks the flash fields; its chips were loaded just above.
  ApplyModelSelection();

  settings_.LnbLow = FilterDigitText(settings_.LnbLow, "9750");
  settings_.LnbHigh = FilterDigitText(settings_.LnbHigh, "10600");
  CheckSatelliteNames();
  // Taken after the check, so the first PropagateSatelliteNames finds no difference and announces
  // no rename for names that were merely loaded.
  settings_.RememberedSatA = settings_.SatA;
  settings_.RememberedSatB = settings_.SatB;
  ApplyCaptureSize();
  // The parallel base is needed by the JTAG and boot-loader work even without a serial port.
  ApplyParallelBase();
  // With no stored port, no serial signal is raised at start; the parameters are worked out once a
  // port or another serial setting is chosen.
  if (settings_.Puerto >= 0) ApplySerialSettings();
}

Message Configuration::SaveSettings() const { return SaveSettingsFile(settings_, folders_); }

// The reset only changes stored values, so each effect that depends on them is run again here,
// which also raises the signals. Keep RestoredDefaultChanges in step when changing what is
// restored.
void Configuration::RestoreDefaultSettings() {
  ResetToRestoredDefaults(settings_);
  ApplySerialSettings();
  ApplyParallelBase();
  ApplyChannelCount();
  ApplyTransponderCount();
  ApplyCaptureSize();
  LoadSymbolRates();
  // A decoder model keeps the first flash group locked: it shows the model's values again rather
  // than the custom defaults it cannot be edited away from.
  if (settings_.Model > 0) {
    ApplyModelSelection();
  } else {
    LoadFlashDefinition(1);
  }
}

// Resets a copy and compares it with another, so the live settings stay untouched and no signal is
// raised.
std::vector<Message> Configuration::RestoredDefaultChanges() const {
  Settings before = settings_;
  Settings after = settings_;
  ResetToRestoredDefaults(after);
  std::vector<Message> lines;
  // Compares the texts shown, not the stored values: two different indexes that both name no entry
  // appear as "-" and give no line.
  auto line = [&lines](Message caption, Message from, Message to) {
    if (from == to) return;
    lines.push_back(Message(OwnText::DefaultsChangeLine, {std::move(caption), std::move(from), std::move(to)}));
  };
  // Looks the index up in the live lists for the old and the new value alike.
  auto entry = [this](ConfigList list, int index) {
    const std::vector<std::string> entries = Entries(list);
    return Message::Raw(index >= 0 && index < static_cast<int>(entries.size())
                            ? entries[static_cast<std::size_t>(index)]
                            : std::string("-"));
  };
  auto choice = [&](Key caption, ConfigList list, int Settings::*member) {
    line(caption, entry(list, before.*member), entry(list, after.*member));
  };
  auto text = [&](Message caption, std::string Settings::*member) {
    line(std::move(caption), Message::Raw(before.*member), Message::Raw(after.*member));
  };
  auto option = [&](Key caption, bool Settings::*member) {
    auto shown = [](bool on) { return Message(on ? OwnText::OptionTicked : OwnText::OptionNotTicked); };
    line(caption, shown(before.*member), shown(after.*member));
  };
  auto track = [&](TrackBarId id) {
    const TrackBarEntry& t = TrackBar(id);
    auto shown = [&t](int value) {
      Message m = Message::Raw(std::to_string(value));
      if (t.unit_key) m = m + " " + *t.unit_key;
      return m;
    };
    line(t.label_key, shown(TrackValueIn(id, before)), shown(TrackValueIn(id, after)));
  };

  choice(Key::PortCaption, ConfigList::SerialPorts, &Settings::Puerto);
  choice(Key::SerialSpeedCaption, ConfigList::Speed, &Settings::Velocidad);
  choice(Key::DataBitsCaption, ConfigList::DataBits, &Settings::BitsDatos);
  choice(Key::ParityCaption, ConfigList::Parity, &Settings::Paridad);
  choice(Key::StopBitsCaption, ConfigList::StopBits, &Settings::BitsParada);
  choice(Key::FlowControlCaption, ConfigList::FlowControl, &Settings::ControlFlujo);
  choice(Key::IoIntervalCaption, ConfigList::Parallel, &Settings::Paralelo);
  // The JPEG quality bar is left out here and added near the end, to keep the page's order.
  for (const TrackBarEntry& t : kTrackBars)
    if (t.id != TrackBarId::CalidadJPEG) track(t.id);
  choice(Key::TcsSettingCaption, ConfigList::TcsPosition, &Settings::TCS);
  choice(Key::TptSettingCaption, ConfigList::TptPosition, &Settings::TPT);
  text(Key::LnbLowCaption, &Settings::LnbLow);
  text(Key::LnbHighCaption, &Settings::LnbHigh);
  choice(Key::DefaultSymbolRateCaption, ConfigList::SymbolRate, &Settings::SR);
  choice(Key::ChannelCountCaption, ConfigList::ChannelCount, &Settings::NumCanales);
  choice(Key::TransponderCountCaption, ConfigList::TransponderCount, &Settings::NumTransp);
  option(Key::AddChecksumCaption, &Settings::Checksum);
  text(Key::TrapAddressCaption, &Settings::TrapAdr);
  // A decoder model holds the first flash group: the defaults show its values again.
  if (settings_.Model <= 0) {
    const Message group = Message(Key::InteractiveChipCaption);
    line(Message(OwnText::GroupSetting, {group, Message(Key::FlashStartCaption)}),
         Message::Raw(before.flash1.start_address), Message::Raw(after.flash1.start_address));
    line(Message(OwnText::GroupSetting, {group, Message(Key::FlashTypeCaption)}),
         entry(ConfigList::Flash1Type, before.flash1.type), entry(ConfigList::Flash1Type, after.flash1.type));
  }
  option(Key::VerifyFlashWriteCaption, &Settings::VerificarJtag);
  option(Key::ForceAllBlocksCaption, &Settings::ForzarJtag);
  option(Key::AddFirmwareChecksumCaption, &Settings::AddFirmwareCRC);
  track(TrackBarId::CalidadJPEG);
  choice(Key::CaptureSizeCaption, ConfigList::CaptureSize, &Settings::Tamano);
  return lines;
}

// ---------------------------------------------------------------------------------------------
// The data directory's model, chip and symbol-rate files.

void Configuration::ApplyModelSelection() {
  Settings& s = settings_;
  if (!ValidIndex(s.Model, s.models) || s.Model == 0) {
    s.flash_fields_locked = false;
    return;
  }
  s.flash_fields_locked = true;
  const std::string& name = s.models[static_cast<std::size_t>(s.Model)];
  IniFile model = IniFile::Load(folders_.ReadPath(name + ".ini"));
  // A missing key reads as 0, the first chip in the list. A number outside the list becomes -1, no
  // type: with five chips, 4 is kept and 5 gives -1. The range is checked in 64 bits, before the
  // cast to int could cut off a large value.
  auto type = [&](const char* key) {
    std::int64_t v = model.ReadInteger(name, key, 0);
    return v >= 0 && v < static_cast<std::int64_t>(s.flash_chips.size()) ? static_cast<int>(v) : -1;
  };
  // The address from the file passes the same filter as a typed one; the literal is used when the
  // key is missing.
  s.flash1.start_address = FilterHexText(model.ReadString(name, "Flash1Start", "7FE00000"), kFlashStartAddresses[0]);
  s.flash1.type = type("Flash1Type");
  s.flash2.start_address = FilterHexText(model.ReadString(name, "Flash2Start", "60000000"), kFlashStartAddresses[0]);
  s.flash2.type = type("Flash2Type");
  // Must follow the type assignments above, because the type decides which chip file is read.
  LoadFlashDefinition(1);
  LoadFlashDefinition(2);
}

// Does not look at the lock, as it serves both the user's own choice and a decoder model's.
void Configuration::LoadFlashDefinition(int chip) {
  FlashDefinition& f = Flash(chip);
  // No type chosen reads like a missing file: every key takes its default.
  const std::string name =
      ValidIndex(f.type, settings_.flash_chips) ? settings_.flash_chips[static_cast<std::size_t>(f.type)] : std::string();
  IniFile file = name.empty() ? IniFile() : IniFile::Load(folders_.ReadPath(name + ".ini"));
  const auto values = file.SectionValues(name);
  ReadFlashChipFile(values, name + ".ini", f);
}

// Without a chosen file, or where a key is missing, the rate becomes 0, so nothing of the previous
// table is left behind.
void Configuration::LoadSymbolRates() {
  const Settings& s = settings_;
  const std::string name =
      ValidIndex(s.SR, s.symbol_rate_files) ? s.symbol_rate_files[static_cast<std::size_t>(s.SR)] : std::string();
  IniFile file = name.empty() ? IniFile() : IniFile::Load(folders_.ReadPath(name + ".ini"));
  for (int i = 0; i < 16; ++i) {
    // The number in the key is hexadecimal with two digits: i = 9 reads value09, and i = 10 goes
    // on with the hex digit A, not with value10.
    std::int64_t v = file.ReadInteger(name, "value" + IntToHex(static_cast<std::uint64_t>(i), 2), 0);
    // The table is 32-bit; a rate beyond that is not a rate.
    settings_.SymbolRateTable[static_cast<std::size_t>(i)] =
        v >= INT32_MIN && v <= INT32_MAX ? static_cast<std::int32_t>(v) : 0;
  }
  // Raised once, after all 16 entries are in place, so subscribers do not see a mix of old and new
  // rates.
  symbol_rates_loaded.Emit();
}

}  // namespace tevarro
