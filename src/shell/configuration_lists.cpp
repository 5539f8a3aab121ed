// SPDX-License-Identifier: GPL-3.0-or-later
// What the configuration page lists and selects, in the current language.
#include "shell/configuration.h"

#include <algorithm>
#include <cstdint>

#include "shell/catalogue_keys.h"
#include "shell/hex_text.h"
#include "shell/ini_file.h"
#include "shell/language.h"
#include "shell/settings_store.h"

namespace tevarro {

namespace {

// Answers what each list of the configuration page offers, which entry is selected, and whether
// and how it can be edited. Entries builds the texts from the fixed tables in the header or copies
// them from settings_. Selected hands back the index kept in settings_, except for the three
// address lists, where it searches Entries for the stored text. Track bar values take another
// path: the bar's settings key finds a SettingKey row, and ReadField reads the field that row
// refers to.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Deduces the bases from the lambdas given in braces, whose closure types have no name that could
// be written out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// std::visit needs one return type from all the lambdas, hence the explicit std::int64_t on each.
// A field type without a lambda here would not compile. Text and list fields have no number and
// read as 0.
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


// The position in the returned vector is what the settings keep, so table order is part of the
// stored data: Velocidad 6 means "9600". Inserting or reordering rows changes the meaning of
// indexes already saved.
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
      // Row 0 is the custom model in the current language, whatever settings_.models holds there;
      // only the copy is changed. An empty list first gets one row so that out[0] exists, and the
      // models from index 1 on keep their indexes.
      if (out.empty()) out.emplace_back();
      out[0] = catalogue_.Text(Key::CustomModel);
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

// Stored indexes are returned unchecked, so a caller must allow for one outside Entries.
int Configuration::Selected(ConfigList list) const {
  // Exact, case-sensitive search: TrapAdr "40030000" gives 2, while an address typed by hand that
  // matches no entry gives -1.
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

bool Configuration::IsEditable(ConfigList list) {
  return list == ConfigList::TrapAddress || list == ConfigList::Flash1Start || list == ConfigList::Flash2Start;
}

int Configuration::MaxLength(ConfigList list) {
  // The addresses hold 8 hexadecimal digits; a typed device path may be long.
  if (IsEditable(list)) return 8;
  return list == ConfigList::SerialPorts ? 255 : 0;
}

// Gives the address as stored, so one that is not among the entries can still be shown when
// Selected returns -1.
std::string Configuration::EditText(ConfigList list) const {
  switch (list) {
    case ConfigList::TrapAddress: return settings_.TrapAdr;
    case ConfigList::Flash1Start: return settings_.flash1.start_address;
    case ConfigList::Flash2Start: return settings_.flash2.start_address;
    default: return {};
  }
}

bool Configuration::IsEnabled(ConfigList list) const {
  const bool flash = list == ConfigList::Flash1Start || list == ConfigList::Flash1Type ||
                     list == ConfigList::Flash2Start || list == ConfigList::Flash2Type;
  // One flag locks the start and type lists of both flash chips together; the other lists stay
  // enabled.
  return !(flash && settings_.flash_fields_locked);
}

Message Configuration::PortDescription(bool demonstration) const {
  const int port = settings_.Puerto;
  // Tested before the range check, so the simulated port has its text even when no port
  // descriptions exist.
  if (demonstration && port == 0) return Message(OwnText::SimulatedPort);
  // With two descriptions, ports 0 and 1 pass and 2 gives an empty message. The negative test must
  // come before the cast to size_t below, which would turn -1 into a huge index.
  if (port < 0 || port >= static_cast<int>(settings_.serial_port_descriptions.size())) return {};
  return Message::Raw(settings_.serial_port_descriptions[static_cast<std::size_t>(port)]);
}

std::span<const std::string_view> Configuration::ParallelAccessEntries() {
  // Static storage keeps the array alive after the return; the span only points to it.
  static constexpr std::string_view kEntries[] = {"auto", "direct", "ppdev"};
  return kEntries;
}

int Configuration::TrackValue(TrackBarId id) const { return TrackValueIn(id, settings_); }

// The key text in kTrackBars is the only link between a bar and its setting, and TrackBar indexes
// that table by the enum value, so the rows must stay in enum order. An unknown key gives 0, and
// the value is not clamped to the bar's min and max: 0 can lie below the 50 that RetardoBusy
// starts at.
int TrackValueIn(TrackBarId id, Settings& settings) {
  const SettingKey* row = FindSettingKey(TrackBar(id).key);
  return row == nullptr ? 0 : static_cast<int>(ReadField(row->field, settings));
}

}  // namespace tevarro
