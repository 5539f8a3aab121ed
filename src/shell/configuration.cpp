// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration page's user actions, one per control, and the effects they and the start-up
// apply: serial parameters, parallel base, table sizes, capture size.
#include "shell/configuration.h"

#include <algorithm>
#include <cctype>

#include "shell/catalogue_keys.h"
#include "shell/hex_text.h"
#include "shell/ini_file.h"
#include "shell/language.h"
#include "shell/settings_store.h"

namespace tevarro {

// Turns each user action on the configuration page into a stored value and, where something
// depends on it, an immediate effect. A pick is checked against its list, stored in the shared
// Settings, then passed to an Apply or Load method, which derives the working value and raises a
// signal for the subscribers. Because the value is stored before the signal, subscribers can read
// the new state back from here. Settings and the catalogue are held by reference and must outlive
// this object.
Configuration::Configuration(Settings& settings, MessageCatalogue& catalogue, DataFolders folders)
    : settings_(settings), catalogue_(catalogue), folders_(std::move(folders)) {}

// No key means the text is not translated, so fixed is shown as it is; with a key, fixed is
// ignored and the catalogue's current language decides.
std::string Configuration::CatalogueOr(std::optional<Key> key, std::string_view fixed) const {
  if (!key) return std::string(fixed);
  return catalogue_.Text(*key);
}

// ---------------------------------------------------------------------------------------------
// User actions.

void Configuration::Choose(ConfigList list, int index) {
  // An index outside the list gives an empty text instead of reading past the end. Only the
  // editable lists call this, so a pick in another list does not build the entries.
  auto entry_text = [this, list, index] {
    const auto entries = Entries(list);
    return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(index)]
                                                                  : std::string();
  };
  // There is no default case, so a compiler that warns about unhandled enumerators points out a
  // list added to ConfigList without an action here.
  switch (list) {
    case ConfigList::SerialPorts: ChoosePort(index); break;
    case ConfigList::Speed: ChooseSpeed(index); break;
    case ConfigList::DataBits: ChooseDataBits(index); break;
    case ConfigList::Parity: ChooseParity(index); break;
    case ConfigList::StopBits: ChooseStopBits(index); break;
    case ConfigList::FlowControl: ChooseFlowControl(index); break;
    case ConfigList::Parallel: ChooseParallelRange(index); break;
    case ConfigList::Languages: ChooseLanguage(index); break;
    case ConfigList::TcsPosition: ChooseTcsPosition(index); break;
    case ConfigList::TptPosition: ChooseTptPosition(index); break;
    case ConfigList::SymbolRate: ChooseSymbolRate(index); break;
    case ConfigList::ChannelCount: ChooseChannelCount(index); break;
    case ConfigList::TransponderCount: ChooseTransponderCount(index); break;
    case ConfigList::TrapAddress: EditTrapAddress(entry_text()); break;
    case ConfigList::Model: ChooseModel(index); break;
    case ConfigList::Flash1Start: EditFlashStart(1, entry_text()); break;
    case ConfigList::Flash1Type: ChooseFlashType(1, index); break;
    case ConfigList::Flash2Start: EditFlashStart(2, entry_text()); break;
    case ConfigList::Flash2Type: ChooseFlashType(2, index); break;
    case ConfigList::CaptureSize: ChooseCaptureSize(index); break;
  }
}

// Calls UpdateSerialParameters directly instead of ApplySerialSettings, so that a pick raises
// port_chosen and not serial_settings_applied. The signal is raised even when the same port is
// picked again, then with false.
void Configuration::ChoosePort(int index) {
  settings_.Puerto = IndexOrNone(index, settings_.serial_ports);
  const bool name_changed = UpdateSerialParameters();
  port_chosen.Emit(name_changed);
}

void Configuration::EnterPortName(std::string_view device_path) {
  // An empty field leaves the chosen port as it is.
  if (device_path.empty()) return;
  auto& ports = settings_.serial_ports;
  auto found = std::find(ports.begin(), ports.end(), device_path);
  // Taken before the list grows, because emplace_back may invalidate found. For a path not in the
  // list this is the old size, which is the index the new entry gets: with three ports listed, the
  // typed one becomes index 3.
  int index = static_cast<int>(found - ports.begin());
  if (found == ports.end()) {
    // Kept for this run only: the settings file stores an index into the ports listed at start.
    ports.emplace_back(device_path);
    // Descriptions run parallel to the ports by index. Bringing them to the old port count first
    // puts the blank one beside the new port: with four ports now, the list is sized to three and
    // the blank lands at index 3.
    settings_.serial_port_descriptions.resize(ports.size() - 1);
    settings_.serial_port_descriptions.emplace_back();
  }
  ChoosePort(index);
}

// A pick outside the list is stored as no selection, and the baud rate then stays at the one last
// applied. All the serial parameters are rebuilt, not just this one; the four methods below work
// the same way.
void Configuration::ChooseSpeed(int index) {
  settings_.Velocidad = IndexOrNone(index, kSpeedEntries);
  ApplySerialSettings();
}

void Configuration::ChooseDataBits(int index) {
  settings_.BitsDatos = IndexOrNone(index, kDataBitsEntries);
  ApplySerialSettings();
}

void Configuration::ChooseParity(int index) {
  settings_.Paridad = IndexOrNone(index, kParityEntries);
  ApplySerialSettings();
}

void Configuration::ChooseStopBits(int index) {
  settings_.BitsParada = IndexOrNone(index, kStopBitsEntries);
  ApplySerialSettings();
}

void Configuration::ChooseFlowControl(int index) {
  settings_.ControlFlujo = IndexOrNone(index, kFlowEntries);
  ApplySerialSettings();
}

void Configuration::ChooseParallelRange(int index) {
  settings_.Paralelo = IndexOrNone(index, kParallelRanges);
  ApplyParallelBase();
}

// The bar's key selects the setting, so one method serves any bar. The result is read back from
// the settings, so the page shows what was really stored.
int Configuration::SetTrackValue(TrackBarId id, int value) {
  const TrackBarEntry& t = TrackBar(id);
  value = std::clamp(value, t.min, t.max);
  SetSettingFromText(settings_, t.key, std::to_string(value));
  return TrackValue(id);
}

// Options are only stored; no signal is raised, so code that depends on one has to read it from
// Settings when it needs it.
void Configuration::SetOption(CheckOption option, bool checked) {
  switch (option) {
    case CheckOption::Checksum: settings_.Checksum = checked; break;
    case CheckOption::VerificarJtag: settings_.VerificarJtag = checked; break;
    case CheckOption::ForzarJtag: settings_.ForzarJtag = checked; break;
    case CheckOption::AddFirmwareCRC: settings_.AddFirmwareCRC = checked; break;
    case CheckOption::VaciarEnlaceJtag: settings_.VaciarEnlaceJtag = checked; break;
  }
}

void Configuration::ChooseLanguage(int index) {
  settings_.Idioma = IndexOrNone(index, settings_.languages);
  // Replacing the list texts must not lose what these three lists show.
  const int parity = settings_.Paridad;
  // Saved before the load and put back before language_loaded is raised, so subscribers that
  // redraw the lists already find the right selections.
  const int flow = settings_.ControlFlujo;
  const int model = settings_.Model;
  const std::string name =
      settings_.Idioma >= 0 ? settings_.languages[static_cast<std::size_t>(settings_.Idioma)] : std::string();
  LoadLanguage(catalogue_, folders_, name);
  // Entry 0 is the custom model, the one model name that comes from the catalogue. The list needs
  // at least one entry before it can be written.
  if (settings_.models.empty()) settings_.models.emplace_back();
  settings_.models[0] = catalogue_.Text(Key::CustomModel);
  settings_.Paridad = parity;
  settings_.ControlFlujo = flow;
  settings_.Model = model;
  language_loaded.Emit();
  // Brings the serial parameters and the flash fields back in line with the restored selections.
  // With a decoder model selected, this reads its file again.
  ApplySerialSettings();
  ApplyModelSelection();
}

// The position just picked gives way, not the other table's. With TPT at 2, picking 2 stores 1;
// with TPT at 0, picking 0 stores 1, as there is nothing below. No selection is exempt, so both
// tables may be without one.
void Configuration::ChooseTcsPosition(int index) {
  index = IndexOrNone(index, kTablePositions);
  // The two tables may never share an offset: move away from the other one's position.
  if (index >= 0 && index == settings_.TPT) index = index == 0 ? 1 : settings_.TPT - 1;
  settings_.TCS = index;
}

// Mirror of ChooseTcsPosition: here TPT gives way and TCS keeps its place.
void Configuration::ChooseTptPosition(int index) {
  index = IndexOrNone(index, kTablePositions);
  if (index >= 0 && index == settings_.TCS) index = index == 0 ? 1 : settings_.TCS - 1;
  settings_.TPT = index;
}

// Stores and returns the same filtered text, so the field and the setting agree. LoadSettings
// passes the same constant to the filter; keep the two alike, here and for the high value.
std::string Configuration::EditLnbLow(std::string_view text) {
  settings_.LnbLow = FilterDigitText(text, "9750");
  return settings_.LnbLow;
}

std::string Configuration::EditLnbHigh(std::string_view text) {
  settings_.LnbHigh = FilterDigitText(text, "10600");
  return settings_.LnbHigh;
}

// Keeps both names non-empty and different. Blanks are filled first, since that can itself create
// a clash: with B named "A", clearing A makes both "A", and the pair is then reset to "A" and "B".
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

// Compares the names with those last announced, so a name typed letter by letter leads to one
// rename, from the old name to the finished one.
void Configuration::PropagateSatelliteNames() {
  CheckSatelliteNames();
  auto propagate = [this](std::string& remembered, const std::string& name) {
    if (name == remembered) return;
    // Copied because remembered is overwritten before the signal. Updating it first means that a
    // subscriber calling back into this method does not announce the same rename again.
    const std::string from = remembered;
    remembered = name;
    satellite_renamed.Emit(from, name);
  };
  propagate(settings_.RememberedSatA, settings_.SatA);
  propagate(settings_.RememberedSatB, settings_.SatB);
}

void Configuration::ChooseSymbolRate(int index) {
  settings_.SR = IndexOrNone(index, settings_.symbol_rate_files);
  LoadSymbolRates();
}

void Configuration::ChooseChannelCount(int index) {
  settings_.NumCanales = IndexOrNone(index, kChannelCounts);
  ApplyChannelCount();
}

void Configuration::ChooseTransponderCount(int index) {
  settings_.NumTransp = IndexOrNone(index, kTransponderCounts);
  ApplyTransponderCount();
}

std::string Configuration::EditTrapAddress(std::string_view text) {
  settings_.TrapAdr = FilterHexText(text, kTrapAddresses[0]);
  return settings_.TrapAdr;
}

// Alignment waits until the field is left; while typing, EditTrapAddress only filters, so a
// half-typed address is not moved.
void Configuration::LeaveTrapAddress() { settings_.TrapAdr = AlignTrapAddress(settings_.TrapAdr); }

void Configuration::ChooseModel(int index) {
  settings_.Model = IndexOrNone(index, settings_.models);
  ApplyModelSelection();
}

// While a decoder model holds the fields, the stored address is returned unchanged, which puts the
// field back to the model's value. A chip number other than 1 means the second chip.
std::string Configuration::EditFlashStart(int chip, std::string_view text) {
  FlashDefinition& f = Flash(chip);
  if (!settings_.flash_fields_locked) f.start_address = FilterHexText(text, kFlashStartAddresses[0]);
  return f.start_address;
}

// The lock is checked here because LoadFlashDefinition does not check it: ApplyModelSelection
// calls that method with the lock already set.
void Configuration::ChooseFlashType(int chip, int index) {
  if (settings_.flash_fields_locked) return;
  Flash(chip).type = IndexOrNone(index, settings_.flash_chips);
  LoadFlashDefinition(chip);
}

void Configuration::ChooseCaptureSize(int index) {
  settings_.Tamano = IndexOrNone(index, kCaptureSizes);
  ApplyCaptureSize();
}

// Exactly one of the three flags is true afterwards.
void Configuration::ChoosePictureFormat(PictureFormat format) {
  settings_.Formato16_9 = format == PictureFormat::Wide16_9;
  settings_.Formato4_3 = format == PictureFormat::Standard4_3;
  settings_.FormatoOriginal = format == PictureFormat::Original;
  capture_settings_changed.Emit();
}

// ---------------------------------------------------------------------------------------------
// Effects.

void Configuration::ApplySerialSettings() {
  const bool name_changed = UpdateSerialParameters();
  serial_settings_applied.Emit(name_changed);
}

// Works on a copy of the current parameters, which is how a list without a valid selection keeps
// its earlier value.
bool Configuration::UpdateSerialParameters() {
  const Settings& s = settings_;
  SerialParameters p = serial_parameters_;
  p.port_name = ValidIndex(s.Puerto, s.serial_ports) ? s.serial_ports[static_cast<std::size_t>(s.Puerto)] : std::string();
  if (ValidIndex(s.Velocidad, kSpeedEntries)) p.baud = kSpeedEntries[static_cast<std::size_t>(s.Velocidad)].baud;
  if (ValidIndex(s.BitsDatos, kDataBitsEntries)) p.data_bits = kDataBitsEntries[static_cast<std::size_t>(s.BitsDatos)].bits;
  if (ValidIndex(s.ControlFlujo, kFlowEntries)) p.flow = kFlowEntries[static_cast<std::size_t>(s.ControlFlujo)].flow;
  if (ValidIndex(s.Paridad, kParityEntries)) p.parity = kParityEntries[static_cast<std::size_t>(s.Paridad)].parity;
  if (ValidIndex(s.BitsParada, kStopBitsEntries)) p.stop_bits = kStopBitsEntries[static_cast<std::size_t>(s.BitsParada)].bits;

  // Compared before the copy replaces the stored parameters; afterwards the two names would be
  // equal and no change would be seen.
  const bool name_changed = p.port_name != serial_parameters_.port_name;
  serial_parameters_ = p;
  return name_changed;
}

// Any index other than 1, including no selection, takes the first entry's row count, so the grid
// has a size even with a bad setting.
void Configuration::ApplyChannelCount() {
  settings_.ChannelRowCount = settings_.NumCanales == 1 ? kChannelCounts[1].row_count : kChannelCounts[0].row_count;
  const int rows = settings_.ChannelRowCount;
  channel_count_applied.Emit(rows);
}

void Configuration::ApplyTransponderCount() {
  settings_.TransponderRowCount =
      settings_.NumTransp == 1 ? kTransponderCounts[1].row_count : kTransponderCounts[0].row_count;
  const int rows = settings_.TransponderRowCount;
  transponder_count_applied.Emit(rows);
}

// Raised even when the text is the same as before, so choosing the same way again still reaches
// the subscribers.
void Configuration::ChooseParallelAccess(const std::string& text) {
  settings_.AccesoParalelo = text;
  parallel_access_chosen.Emit();
}

// Without a valid range the earlier base stays, and it is still announced.
void Configuration::ApplyParallelBase() {
  if (ValidIndex(settings_.Paralelo, kParallelRanges)) {
    settings_.ParallelBase = kParallelRanges[static_cast<std::size_t>(settings_.Paralelo)].base;
  }
  const std::uint16_t base = settings_.ParallelBase;
  parallel_base_applied.Emit(base);
}

void Configuration::ApplyCaptureSize() {
  // A hand-edited index outside the list selects nothing; the size then stays what it was
  // (720 x 576 at start), since there is no item to take it from.
  if (ValidIndex(settings_.Tamano, kCaptureSizes)) {
    CaptureSizeOf(kCaptureSizes[static_cast<std::size_t>(settings_.Tamano)].text, settings_.CaptureWidth,
                  settings_.CaptureHeight);
  }
  capture_settings_changed.Emit();
}

}  // namespace tevarro
