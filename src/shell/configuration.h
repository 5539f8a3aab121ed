// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the configuration page: what each control lists, what each change does at once
// (serial port, parallel base, table sizes, symbol rates, flash chips, decoder model, language),
// the checks applied while the user types, and the settings file's load, save and defaults, which
// apply the same effects. The page calls one method per user action and redraws from Settings.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/configuration_lists.h"
#include "shell/data_dir.h"
#include "shell/host.h"
#include "shell/input_filters.h"
#include "shell/language.h"
#include "shell/message_catalogue.h"
#include "shell/observable.h"
#include "shell/serial_parameters.h"
#include "shell/settings.h"

namespace tevarro {

// The lists of the page whose entries the page shows.
enum class ConfigList {
  SerialPorts,
  Speed,
  DataBits,
  Parity,
  StopBits,
  FlowControl,
  Parallel,
  Languages,
  TcsPosition,
  TptPosition,
  SymbolRate,
  ChannelCount,
  TransponderCount,
  TrapAddress,  // editable: the entries are suggestions, the text is TrapAdr
  Model,
  Flash1Start,  // editable
  Flash1Type,
  Flash2Start,  // editable
  Flash2Type,
  CaptureSize,
};

enum class CheckOption { Checksum, VerificarJtag, ForzarJtag, AddFirmwareCRC, VaciarEnlaceJtag };
enum class PictureFormat { Wide16_9, Standard4_3, Original };
enum class SatelliteField { A, B };

class Configuration {
 public:
  Configuration(Settings& settings, MessageCatalogue& catalogue, DataFolders folders);

  // --- The settings file ---
  // Start-up: reads the settings file and applies everything. ports are those present on the
  // system (the port list and the stored port index refer to them); opening one is the session's
  // serial port controller's business. While the settings name no language (a first start), the
  // language file matching locale's message language is chosen.
  void LoadSettings(std::vector<SerialPortInfo> ports,
                    const LocaleEnvironment& locale = LocaleEnvironment::FromProcess());
  // Close: writes the settings file. Empty on success, else the reason to show (the window still
  // closes).
  Message SaveSettings() const;
  // "Valores por Defecto".
  void RestoreDefaultSettings();
  // What RestoreDefaultSettings would change, one line per control ("caption from old to new"),
  // in the page's order; empty when every value is already its default.
  std::vector<Message> RestoredDefaultChanges() const;

  // --- What the page shows ---
  // The entries of a list, in the current language.
  std::vector<std::string> Entries(ConfigList list) const;
  // The selected index of a list (-1 for none); for the editable lists, -1 unless the text equals
  // an entry.
  int Selected(ConfigList list) const;
  // The value, range, label and unit of a track bar.
  int TrackValue(TrackBarId id) const;
  const TrackBarEntry& TrackRange(TrackBarId id) const { return TrackBar(id); }
  // Whether the four flash fields are locked by a decoder model.
  bool FlashFieldsLocked() const { return settings_.flash_fields_locked; }
  // Whether a list's entries are suggestions its text is typed over (the trap and flash start
  // addresses), and the most characters that text takes (0: no limit).
  static bool IsEditable(ConfigList list);
  static int MaxLength(ConfigList list);
  // The text an editable list shows (TrapAdr, the flash start addresses); empty for the others.
  std::string EditText(ConfigList list) const;
  // Whether the user may change a list now: the flash fields not while a decoder model holds them.
  bool IsEnabled(ConfigList list) const;
  // What the chosen serial port is: the adapter's maker and product as the system lists them; in
  // the demonstration mode, where the simulated decoder's port is the only one listed, that.
  Message PortDescription(bool demonstration) const;
  // The ways the parallel port can be reached that the "Acceso :" list offers (a device can be
  // typed after "ppdev:").
  static std::span<const std::string_view> ParallelAccessEntries();

  // --- User actions, one per control ---
  // A pick in a list: the action of that list's control below (an editable list takes the
  // entry's text as if typed).
  void Choose(ConfigList list, int index);
  void ChoosePort(int index);
  // A device path typed into the port field (pseudo-terminals and some adapters are not listed):
  // chosen like a listed port, added to the list for this run when it is not in it.
  void EnterPortName(std::string_view device_path);
  void ChooseSpeed(int index);
  void ChooseDataBits(int index);
  void ChooseParity(int index);
  void ChooseStopBits(int index);
  void ChooseFlowControl(int index);
  void ChooseParallelRange(int index);
  // How the port is reached ("auto", "direct", "ppdev", "ppdev:DEVICE"); the host re-chooses
  // its backend when told.
  void ChooseParallelAccess(const std::string& text);
  // Stores the value brought into the track bar's range; returns it (the page moves the bar).
  int SetTrackValue(TrackBarId id, int value);
  void SetOption(CheckOption option, bool checked);
  void ChooseLanguage(int index);
  void ChooseTcsPosition(int index);
  void ChooseTptPosition(int index);
  // Every change of an LNB field: the filtered text, which the field shows.
  std::string EditLnbLow(std::string_view text);
  std::string EditLnbHigh(std::string_view text);
  // Every change of a satellite name field; both fields may change (read Settings SatA/SatB).
  void EditSatelliteName(SatelliteField field, std::string_view text);
  // A name field lost the focus, or the page was hidden.
  void PropagateSatelliteNames();
  void ChooseSymbolRate(int index);
  void ChooseChannelCount(int index);
  void ChooseTransponderCount(int index);
  // Every change of "Dirección Trap :": the filtered text. Leaving it aligns the address.
  std::string EditTrapAddress(std::string_view text);
  void LeaveTrapAddress();
  void ChooseModel(int index);
  // Every change of a flash start field (chip 1 or 2): the filtered text (ignored while locked).
  std::string EditFlashStart(int chip, std::string_view text);
  void ChooseFlashType(int chip, int index);
  void ChooseCaptureSize(int index);
  void ChoosePictureFormat(PictureFormat format);

  // --- Effects, also run by the load, the defaults and the language change ---
  // Turns the six selections into serial parameters: port name, speed, data bits, flow control,
  // parity, stop bits. A list without a selection keeps its parameter, except the port name,
  // which becomes empty. Raises serial_settings_applied (true when the name changed).
  void ApplySerialSettings();
  void ApplyModelSelection();
  // Reads the flash chip file of chip 1 or 2's current type into its definition.
  void LoadFlashDefinition(int chip);
  void LoadSymbolRates();
  void ApplyChannelCount();
  void ApplyTransponderCount();
  void ApplyParallelBase();
  void ApplyCaptureSize();

  // The serial parameters of the current selections.
  const SerialParameters& serial_parameters() const { return serial_parameters_; }

  // --- What changed: each part that carries a change out subscribes to the ones it needs. Raised
  // at once by the user actions above and by the load, the defaults and the language change. ---
  // The six serial parameters were applied (serial_parameters()); true when the port name changed.
  Signal<bool> serial_settings_applied;
  // A port was picked (listed or typed); true when it is another one than before.
  Signal<bool> port_chosen;
  // The number of channels or transponders was applied: the row count, heading row included.
  Signal<int> channel_count_applied;
  Signal<int> transponder_count_applied;
  // A satellite's name changed from the remembered one to a new one (satellite A, then B).
  Signal<const std::string&, const std::string&> satellite_renamed;
  // The SymbolRateTable was read from the chosen file.
  Signal<> symbol_rates_loaded;
  // A language was loaded into the catalogue.
  Signal<> language_loaded;
  // The capture size or display format changed (used at the next decoding).
  Signal<> capture_settings_changed;
  // ParallelBase was set; the way the port is reached (AccesoParalelo) was chosen again.
  Signal<std::uint16_t> parallel_base_applied;
  Signal<> parallel_access_chosen;

 private:
  void CheckSatelliteNames();
  // True when the port name changed.
  bool UpdateSerialParameters();
  FlashDefinition& Flash(int chip) { return chip == 1 ? settings_.flash1 : settings_.flash2; }
  std::string CatalogueOr(std::optional<Key> key, std::string_view fixed) const;

  Settings& settings_;
  MessageCatalogue& catalogue_;
  DataFolders folders_;
  SerialParameters serial_parameters_;
};

}  // namespace tevarro
