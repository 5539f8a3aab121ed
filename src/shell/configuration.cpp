#include "shell/configuration.h"

#include <algorithm>
#include <cctype>

#include "shell/catalogue_keys.h"
#include "shell/hex_text.h"
#include "shell/ini_file.h"
#include "shell/language.h"
#include "shell/settings_store.h"

namespace tevarro {

namespace {

template <class List>
int InRange(int index, const List& list) {
  return index >= 0 && index < static_cast<int>(list.size()) ? index : -1;
}

template <class List>
bool Valid(int index, const List& list) {
  return index >= 0 && index < static_cast<int>(list.size());
}

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::int64_t ReadField(const SettingField& field, Settings& s) {
  return std::visit(Overloaded{
                        [&](IntRef f) -> std::int64_t { return f(s); },
                        [&](Int64Ref f) -> std::int64_t { return f(s); },
                        [&](ByteRef f) -> std::int64_t { return f(s); },
                        [&](BoolRef f) -> std::int64_t { return f(s) ? 1 : 0; },
                        [](TextRef) -> std::int64_t { return 0; },
                        [](ListRef) -> std::int64_t { return 0; },
                    },
                    field);
}

}  // namespace

std::string FilterHexText(std::string_view text, std::string_view empty_value) {
  std::string out;
  for (char c : text) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F')) out += u;
  }
  if (out.empty()) return std::string(empty_value);
  return out;
}

std::string FilterDigitText(std::string_view text, std::string_view default_text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out += c;
  }
  if (out.empty()) return std::string(default_text);
  return out;
}

std::string AlignTrapAddress(std::string_view hex_text) {
  std::int64_t value = HexToInt64(hex_text);
  // The trap routine lives at a 32-bit address; a text too long for one keeps its low 32 bits.
  auto address = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)) & ~std::uint32_t{3};
  return IntToHex(address, 8);
}

bool CaptureSizeOf(std::string_view item, int& width, int& height) {
  auto number = [](std::string_view digits, int& out) {
    if (digits.size() != 3) return false;
    out = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  if (item.size() < 9) return false;
  int w = 0;
  int h = 0;
  if (!number(item.substr(0, 3), w) || !number(item.substr(6, 3), h)) return false;
  width = w;
  height = h;
  return true;
}

Configuration::Configuration(Settings& settings, MessageCatalogue& catalogue, const std::string& data_dir)
    : settings_(settings), catalogue_(catalogue), data_dir_(data_dir) {}

void Configuration::AddListener(ConfigurationListener* listener) {
  if (listener != nullptr && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void Configuration::RemoveListener(ConfigurationListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

std::string Configuration::CatalogueOr(int key, std::string_view fixed) const {
  if (key == kFixedText) return std::string(fixed);
  return catalogue_.Text(key);
}

// ---------------------------------------------------------------------------------------------
// The settings file.

void Configuration::LoadSettings(std::vector<SerialPortInfo> ports) {
  IniFile ini = IniFile::Load(data_dir_ + std::string(kSettingsFileName));
  std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::vector<std::string> names;
  settings_.serial_port_descriptions.clear();
  for (const auto& p : ports) {
    names.push_back(p.name);
    settings_.serial_port_descriptions.push_back(p.description);
  }
  ReadSettingsFile(ini, settings_, data_dir_, names);

  const std::string language = Valid(settings_.Idioma, settings_.languages)
                                   ? settings_.languages[static_cast<std::size_t>(settings_.Idioma)]
                                   : std::string();
  LoadLanguage(catalogue_, data_dir_, language);
  settings_.models[0] = catalogue_.Text(msg::kCustomModel);
  Notify([](ConfigurationListener& l) { l.LanguageChanged(); });

  LoadSymbolRates();
  ApplyChannelCount();
  ApplyTransponderCount();
  settings_.TrapAdr = FilterHexText(settings_.TrapAdr, kTrapAddresses[0]);
  // Both chips are loaded at start whatever the model; a model then replaces them.
  if (settings_.Model <= 0) {
    for (int chip : {1, 2}) {
      Flash(chip).start_address = FilterHexText(Flash(chip).start_address, kFlashStartAddresses[0]);
      LoadFlashDefinition(chip);
    }
  }
  ApplyModelSelection();
  // The JTAG page's source sets its address and length, whatever DirecJtag and LongJtag held.
  ApplyJtagSourcePreset(settings_);

  settings_.LnbLow = FilterDigitText(settings_.LnbLow, "9750");
  settings_.LnbHigh = FilterDigitText(settings_.LnbHigh, "10600");
  CheckSatelliteNames();
  settings_.RememberedSatA = settings_.SatA;
  settings_.RememberedSatB = settings_.SatB;
  ApplyCaptureSize();
  // The parallel base is needed by the JTAG and boot-loader work even without a serial port.
  ApplyParallelBase();
  if (settings_.Puerto >= 0) ApplySerialSettings();
}

std::string Configuration::SaveSettings() const { return SaveSettingsFile(settings_, data_dir_); }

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

// ---------------------------------------------------------------------------------------------
// What the page shows.

std::vector<std::string> Configuration::Entries(ConfigList list) const {
  std::vector<std::string> out;
  auto texts = [&out](const auto& table) {
    for (const auto& e : table) out.emplace_back(e);
  };
  switch (list) {
    case ConfigList::SerialPorts: return settings_.serial_ports;
    case ConfigList::Speed:
      for (const auto& e : kSpeedEntries) out.emplace_back(e.text);
      break;
    case ConfigList::DataBits:
      for (const auto& e : kDataBitsEntries) out.emplace_back(e.text);
      break;
    case ConfigList::Parity:
      for (const auto& e : kParityEntries) out.push_back(CatalogueOr(e.catalogue_key, e.text));
      break;
    case ConfigList::StopBits:
      for (const auto& e : kStopBitsEntries) out.emplace_back(e.text);
      break;
    case ConfigList::FlowControl:
      for (const auto& e : kFlowEntries) out.push_back(CatalogueOr(e.catalogue_key, e.text));
      break;
    case ConfigList::Parallel:
      for (const auto& e : kParallelRanges) out.emplace_back(e.text);
      break;
    case ConfigList::Languages: return settings_.languages;
    case ConfigList::TcsPosition:
    case ConfigList::TptPosition: texts(kTablePositions); break;
    case ConfigList::SymbolRate: return settings_.symbol_rate_files;
    case ConfigList::ChannelCount:
      for (const auto& e : kChannelCounts) out.emplace_back(e.text);
      break;
    case ConfigList::TransponderCount:
      for (const auto& e : kTransponderCounts) out.emplace_back(e.text);
      break;
    case ConfigList::TrapAddress: texts(kTrapAddresses); break;
    case ConfigList::Model:
      out = settings_.models;
      if (out.empty()) out.emplace_back();
      out[0] = catalogue_.Text(msg::kCustomModel);
      break;
    case ConfigList::Flash1Start:
    case ConfigList::Flash2Start: texts(kFlashStartAddresses); break;
    case ConfigList::Flash1Type:
    case ConfigList::Flash2Type: return settings_.flash_chips;
    case ConfigList::CaptureSize:
      for (const auto& e : kCaptureSizes) out.emplace_back(e.text);
      break;
  }
  return out;
}

int Configuration::Selected(ConfigList list) const {
  auto text_index = [this](ConfigList l, const std::string& text) {
    auto entries = Entries(l);
    auto it = std::find(entries.begin(), entries.end(), text);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
  };
  const Settings& s = settings_;
  switch (list) {
    case ConfigList::SerialPorts: return s.Puerto;
    case ConfigList::Speed: return s.Velocidad;
    case ConfigList::DataBits: return s.BitsDatos;
    case ConfigList::Parity: return s.Paridad;
    case ConfigList::StopBits: return s.BitsParada;
    case ConfigList::FlowControl: return s.ControlFlujo;
    case ConfigList::Parallel: return s.Paralelo;
    case ConfigList::Languages: return s.Idioma;
    case ConfigList::TcsPosition: return s.TCS;
    case ConfigList::TptPosition: return s.TPT;
    case ConfigList::SymbolRate: return s.SR;
    case ConfigList::ChannelCount: return s.NumCanales;
    case ConfigList::TransponderCount: return s.NumTransp;
    case ConfigList::TrapAddress: return text_index(list, s.TrapAdr);
    case ConfigList::Model: return s.Model;
    case ConfigList::Flash1Start: return text_index(list, s.flash1.start_address);
    case ConfigList::Flash1Type: return s.flash1.type;
    case ConfigList::Flash2Start: return text_index(list, s.flash2.start_address);
    case ConfigList::Flash2Type: return s.flash2.type;
    case ConfigList::CaptureSize: return s.Tamano;
  }
  return -1;
}

int Configuration::TrackValue(TrackBarId id) const {
  const SettingKey* row = FindSettingKey(TrackBar(id).key);
  return row == nullptr ? 0 : static_cast<int>(ReadField(row->field, settings_));
}

// ---------------------------------------------------------------------------------------------
// User actions.

void Configuration::ChoosePort(int index) {
  settings_.Puerto = InRange(index, settings_.serial_ports);
  const bool name_changed = UpdateSerialParameters();
  Notify([&](ConfigurationListener& l) { l.SerialPortChosen(name_changed); });
}

void Configuration::EnterPortName(std::string_view device_path) {
  if (device_path.empty()) return;
  auto& ports = settings_.serial_ports;
  auto found = std::find(ports.begin(), ports.end(), device_path);
  int index = static_cast<int>(found - ports.begin());
  if (found == ports.end()) {
    // Kept for this run only: the settings file stores an index into the ports listed at start.
    ports.emplace_back(device_path);
    settings_.serial_port_descriptions.resize(ports.size() - 1);
    settings_.serial_port_descriptions.emplace_back();
  }
  ChoosePort(index);
}

void Configuration::ChooseSpeed(int index) {
  settings_.Velocidad = InRange(index, kSpeedEntries);
  ApplySerialSettings();
}

void Configuration::ChooseDataBits(int index) {
  settings_.BitsDatos = InRange(index, kDataBitsEntries);
  ApplySerialSettings();
}

void Configuration::ChooseParity(int index) {
  settings_.Paridad = InRange(index, kParityEntries);
  ApplySerialSettings();
}

void Configuration::ChooseStopBits(int index) {
  settings_.BitsParada = InRange(index, kStopBitsEntries);
  ApplySerialSettings();
}

void Configuration::ChooseFlowControl(int index) {
  settings_.ControlFlujo = InRange(index, kFlowEntries);
  ApplySerialSettings();
}

void Configuration::ChooseParallelRange(int index) {
  settings_.Paralelo = InRange(index, kParallelRanges);
  ApplyParallelBase();
}

int Configuration::SetTrackValue(TrackBarId id, int value) {
  const TrackBarEntry& t = TrackBar(id);
  value = std::clamp(value, t.min, t.max);
  SetSettingFromText(settings_, t.key, std::to_string(value));
  return TrackValue(id);
}

void Configuration::SetOption(CheckOption option, bool checked) {
  switch (option) {
    case CheckOption::Checksum: settings_.Checksum = checked; break;
    case CheckOption::VerificarJtag: settings_.VerificarJtag = checked; break;
    case CheckOption::ForzarJtag: settings_.ForzarJtag = checked; break;
    case CheckOption::AddFirmwareCRC: settings_.AddFirmwareCRC = checked; break;
  }
}

void Configuration::ChooseLanguage(int index) {
  settings_.Idioma = InRange(index, settings_.languages);
  // Replacing the list texts must not lose what these three lists show.
  const int parity = settings_.Paridad;
  const int flow = settings_.ControlFlujo;
  const int model = settings_.Model;
  const std::string name =
      settings_.Idioma >= 0 ? settings_.languages[static_cast<std::size_t>(settings_.Idioma)] : std::string();
  LoadLanguage(catalogue_, data_dir_, name);
  if (settings_.models.empty()) settings_.models.emplace_back();
  settings_.models[0] = catalogue_.Text(msg::kCustomModel);
  settings_.Paridad = parity;
  settings_.ControlFlujo = flow;
  settings_.Model = model;
  Notify([](ConfigurationListener& l) { l.LanguageChanged(); });
  ApplySerialSettings();
  ApplyModelSelection();
}

void Configuration::ChooseTcsPosition(int index) {
  index = InRange(index, kTablePositions);
  // The two tables may never share an offset: move away from the other one's position.
  if (index >= 0 && index == settings_.TPT) index = index == 0 ? 1 : settings_.TPT - 1;
  settings_.TCS = index;
}

void Configuration::ChooseTptPosition(int index) {
  index = InRange(index, kTablePositions);
  if (index >= 0 && index == settings_.TCS) index = index == 0 ? 1 : settings_.TCS - 1;
  settings_.TPT = index;
}

std::string Configuration::EditLnbLow(std::string_view text) {
  settings_.LnbLow = FilterDigitText(text, "9750");
  return settings_.LnbLow;
}

std::string Configuration::EditLnbHigh(std::string_view text) {
  settings_.LnbHigh = FilterDigitText(text, "10600");
  return settings_.LnbHigh;
}

void Configuration::CheckSatelliteNames() {
  if (settings_.SatA.empty()) settings_.SatA = "A";
  if (settings_.SatB.empty()) settings_.SatB = "B";
  if (settings_.SatA == settings_.SatB) {
    settings_.SatA = "A";
    settings_.SatB = "B";
  }
}

void Configuration::EditSatelliteName(SatelliteField field, std::string_view text) {
  (field == SatelliteField::A ? settings_.SatA : settings_.SatB) = std::string(text);
  CheckSatelliteNames();
}

void Configuration::PropagateSatelliteNames() {
  CheckSatelliteNames();
  auto propagate = [this](std::string& remembered, const std::string& name) {
    if (name == remembered) return;
    const std::string from = remembered;
    remembered = name;
    Notify([&](ConfigurationListener& l) { l.SatelliteRenamed(from, name); });
  };
  propagate(settings_.RememberedSatA, settings_.SatA);
  propagate(settings_.RememberedSatB, settings_.SatB);
}

void Configuration::ChooseSymbolRate(int index) {
  settings_.SR = InRange(index, settings_.symbol_rate_files);
  LoadSymbolRates();
}

void Configuration::ChooseChannelCount(int index) {
  settings_.NumCanales = InRange(index, kChannelCounts);
  ApplyChannelCount();
}

void Configuration::ChooseTransponderCount(int index) {
  settings_.NumTransp = InRange(index, kTransponderCounts);
  ApplyTransponderCount();
}

std::string Configuration::EditTrapAddress(std::string_view text) {
  settings_.TrapAdr = FilterHexText(text, kTrapAddresses[0]);
  return settings_.TrapAdr;
}

void Configuration::LeaveTrapAddress() { settings_.TrapAdr = AlignTrapAddress(settings_.TrapAdr); }

void Configuration::ChooseModel(int index) {
  settings_.Model = InRange(index, settings_.models);
  ApplyModelSelection();
}

std::string Configuration::EditFlashStart(int chip, std::string_view text) {
  FlashDefinition& f = Flash(chip);
  if (!settings_.flash_fields_locked) f.start_address = FilterHexText(text, kFlashStartAddresses[0]);
  return f.start_address;
}

void Configuration::ChooseFlashType(int chip, int index) {
  if (settings_.flash_fields_locked) return;
  Flash(chip).type = InRange(index, settings_.flash_chips);
  LoadFlashDefinition(chip);
}

void Configuration::ChooseCaptureSize(int index) {
  settings_.Tamano = InRange(index, kCaptureSizes);
  ApplyCaptureSize();
}

void Configuration::ChoosePictureFormat(PictureFormat format) {
  settings_.Formato16_9 = format == PictureFormat::Wide16_9;
  settings_.Formato4_3 = format == PictureFormat::Standard4_3;
  settings_.FormatoOriginal = format == PictureFormat::Original;
  Notify([](ConfigurationListener& l) { l.CaptureSettingsChanged(); });
}

// ---------------------------------------------------------------------------------------------
// Effects.

void Configuration::ApplySerialSettings() {
  const bool name_changed = UpdateSerialParameters();
  Notify([&](ConfigurationListener& l) { l.SerialSettingsChanged(name_changed); });
}

bool Configuration::UpdateSerialParameters() {
  const Settings& s = settings_;
  SerialParameters p = serial_parameters_;
  p.port_name = Valid(s.Puerto, s.serial_ports) ? s.serial_ports[static_cast<std::size_t>(s.Puerto)] : std::string();
  if (Valid(s.Velocidad, kSpeedEntries)) p.baud = kSpeedEntries[static_cast<std::size_t>(s.Velocidad)].baud;
  if (Valid(s.BitsDatos, kDataBitsEntries)) p.data_bits = kDataBitsEntries[static_cast<std::size_t>(s.BitsDatos)].bits;
  if (Valid(s.ControlFlujo, kFlowEntries)) p.flow = kFlowEntries[static_cast<std::size_t>(s.ControlFlujo)].flow;
  if (Valid(s.Paridad, kParityEntries)) p.parity = kParityEntries[static_cast<std::size_t>(s.Paridad)].parity;
  if (Valid(s.BitsParada, kStopBitsEntries)) p.stop_bits = kStopBitsEntries[static_cast<std::size_t>(s.BitsParada)].bits;

  const bool name_changed = p.port_name != serial_parameters_.port_name;
  serial_parameters_ = p;
  return name_changed;
}

void Configuration::ApplyModelSelection() {
  Settings& s = settings_;
  if (!Valid(s.Model, s.models) || s.Model == 0) {
    s.flash_fields_locked = false;
    return;
  }
  s.flash_fields_locked = true;
  const std::string& name = s.models[static_cast<std::size_t>(s.Model)];
  IniFile model = IniFile::Load(data_dir_ + name + ".ini");
  auto type = [&](const char* key) {
    std::int64_t v = model.ReadInteger(name, key, 0);
    return v >= 0 && v < static_cast<std::int64_t>(s.flash_chips.size()) ? static_cast<int>(v) : -1;
  };
  s.flash1.start_address = FilterHexText(model.ReadString(name, "Flash1Start", "7FE00000"), kFlashStartAddresses[0]);
  s.flash1.type = type("Flash1Type");
  s.flash2.start_address = FilterHexText(model.ReadString(name, "Flash2Start", "60000000"), kFlashStartAddresses[0]);
  s.flash2.type = type("Flash2Type");
  LoadFlashDefinition(1);
  LoadFlashDefinition(2);
}

void Configuration::LoadFlashDefinition(int chip) {
  FlashDefinition& f = Flash(chip);
  // No type chosen reads like a missing file: every key takes its default.
  const std::string name =
      Valid(f.type, settings_.flash_chips) ? settings_.flash_chips[static_cast<std::size_t>(f.type)] : std::string();
  IniFile file = name.empty() ? IniFile() : IniFile::Load(data_dir_ + name + ".ini");
  const auto values = file.SectionValues(name);
  auto text = [&values](const std::string& key, const std::string& dflt) {
    auto it = values.find(key);
    return it == values.end() || it->second.empty() ? dflt : it->second;
  };
  // The offsets table has 1025 entries: a block count beyond 1024 would read past it.
  std::int64_t blocks = IniFile::ParseInteger(text("NumBlocks", "1")).value_or(1);
  f.NumBlocks = static_cast<int>(std::clamp<std::int64_t>(blocks, 0, 1024));
  std::int64_t mode = IniFile::ParseInteger(text("ErasureMode", "48")).value_or(48);
  f.ErasureMode = static_cast<std::uint8_t>(static_cast<std::uint64_t>(mode) & 0xFF);
  for (std::size_t i = 0; i < f.block_offsets.size(); ++i) {
    std::int64_t v = HexToInt64(text("block" + std::to_string(i), "0"));
    f.block_offsets[i] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v));
  }
}

void Configuration::LoadSymbolRates() {
  const Settings& s = settings_;
  const std::string name =
      Valid(s.SR, s.symbol_rate_files) ? s.symbol_rate_files[static_cast<std::size_t>(s.SR)] : std::string();
  IniFile file = name.empty() ? IniFile() : IniFile::Load(data_dir_ + name + ".ini");
  for (int i = 0; i < 16; ++i) {
    std::int64_t v = file.ReadInteger(name, "value" + IntToHex(static_cast<std::uint64_t>(i), 2), 0);
    // The table is 32-bit; a rate beyond that is not a rate.
    settings_.SymbolRateTable[static_cast<std::size_t>(i)] =
        v >= INT32_MIN && v <= INT32_MAX ? static_cast<std::int32_t>(v) : 0;
  }
  Notify([](ConfigurationListener& l) { l.SymbolRatesChanged(); });
}

void Configuration::ApplyChannelCount() {
  settings_.ChannelRowCount = settings_.NumCanales == 1 ? kChannelCounts[1].row_count : kChannelCounts[0].row_count;
  const int rows = settings_.ChannelRowCount;
  Notify([rows](ConfigurationListener& l) { l.ChannelCountChanged(rows); });
}

void Configuration::ApplyTransponderCount() {
  settings_.TransponderRowCount =
      settings_.NumTransp == 1 ? kTransponderCounts[1].row_count : kTransponderCounts[0].row_count;
  const int rows = settings_.TransponderRowCount;
  Notify([rows](ConfigurationListener& l) { l.TransponderCountChanged(rows); });
}

void Configuration::ApplyParallelBase() {
  if (Valid(settings_.Paralelo, kParallelRanges)) {
    settings_.ParallelBase = kParallelRanges[static_cast<std::size_t>(settings_.Paralelo)].base;
  }
  const std::uint16_t base = settings_.ParallelBase;
  Notify([base](ConfigurationListener& l) { l.ParallelBaseChanged(base); });
}

void Configuration::ApplyCaptureSize() {
  // A hand-edited index outside the list selects nothing; the size then stays what it was
  // (720 x 576 at start), since there is no item to take it from.
  if (Valid(settings_.Tamano, kCaptureSizes)) {
    CaptureSizeOf(kCaptureSizes[static_cast<std::size_t>(settings_.Tamano)].text, settings_.CaptureWidth,
                  settings_.CaptureHeight);
  }
  Notify([](ConfigurationListener& l) { l.CaptureSettingsChanged(); });
}

}  // namespace tevarro
