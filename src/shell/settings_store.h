// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file: every key with its type, default and limits, read into Settings at start and
// written back at close. The effects of the values (language, serial port, tables, flash chips)
// are the configuration rules' business (shell/configuration.h), which drive these functions.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shell/data_dir.h"
#include "shell/ini_file.h"
#include "shell/settings.h"

namespace tevarro {

// The one section of the settings file: the class name of the main window.
inline constexpr std::string_view kSettingsSection = "TForm1";
inline constexpr std::string_view kSettingsFileName = "Tevarro.ini";

enum class SettingKind {
  Integer,    // a number, with a lower bound or a track bar's range
  Text,       // a field's text, as it stands
  Bool,       // a check state, "0" or "1"
  Selection,  // an index into a list; outside the list it becomes -1 (no selection)
  ListKeys,   // numbered keys naming the files of a list (never written)
};

// The list a Selection indexes, for its range check.
enum class ChoiceList {
  None,
  SerialPorts,
  Speed,
  DataBits,
  FlowControl,
  FirmwareAddress,
  Parity,
  StopBits,
  Parallel,
  TablePosition,
  Languages,
  FlashChips,
  Models,
  SymbolRateFiles,
  ChannelCount,
  TransponderCount,
  CaptureSize,
  Pages,
};

enum class SaveRule { Always, Never, CustomModelOnly };

using IntRef = int& (*)(Settings&);
using Int64Ref = std::int64_t& (*)(Settings&);
using ByteRef = std::uint8_t& (*)(Settings&);
using BoolRef = bool& (*)(Settings&);
using TextRef = std::string& (*)(Settings&);
using ListRef = std::vector<std::string>& (*)(Settings&);
using SettingField = std::variant<IntRef, Int64Ref, ByteRef, BoolRef, TextRef, ListRef>;

inline constexpr std::int64_t kNoLowerBound = INT64_MIN;

struct SettingKey {
  std::string_view key;  // UTF-8 ("PestañaActiva" is byte F1 on disk)
  SettingKind kind;
  SettingField field;
  std::int64_t default_int = 0;
  std::string_view default_text = {};
  std::int64_t lower_bound = kNoLowerBound;
  int track_bar = -1;  // index into kTrackBars: the value is brought into that range
  ChoiceList list = ChoiceList::None;
  SaveRule save = SaveRule::Always;
  int list_first = 0;  // ListKeys: the numbers at the end of the keys, written in hexadecimal
  int list_last = 0;
};

// Every key, in the order LoadSettings reads them.
std::span<const SettingKey> SettingKeys();
// The keys SaveSettings writes, in its order (the flash keys only with the custom model).
std::span<const std::string_view> SaveOrder();
// The row of key; nullptr when the settings file has no such key.
const SettingKey* FindSettingKey(std::string_view key);

// The number of entries of a list as the settings currently hold them.
int ChoiceListSize(ChoiceList list, const Settings& settings);

// "Idioma" + number in hexadecimal without leading zeros: Idioma9, IdiomaA, Idioma14.
std::string ListKeyName(std::string_view prefix, int number);

// The settings file as the programs read it: the user's over the shipped one. A key with a value
// in the user's file is the user's; any other takes the shipped file's value. A list of file names
// (Idioma0.., FlashIC0.., Model1.., SR0..) is taken whole from the user's file when it has any key
// of that list, else from the shipped file: a list the user edited stays as written, an untouched
// one follows the upgrades. A single folder reads its own file only.
IniFile LayeredSettingsFile(const DataFolders& folders);
// The same over user, the user's file as it is about to be written.
IniFile LayeredSettingsFile(IniFile user, const DataFolders& folders);

// Reads every key from ini into settings: defaults for missing, empty or non-numeric values,
// lower bounds, track-bar ranges (8-bit values reduced modulo 256 first), the lists built from
// the list keys whose files exist in the data folders, indexes outside their list as -1, one
// choice per group of choices, remembered folders defaulting to the user's data folder without
// its separator. The flash keys are read only while the model index is 0. Model entry 0 is left
// empty: its text is the catalogue's, which the language decides. No effect is applied here.
void ReadSettingsFile(const IniFile& ini, Settings& settings, const DataFolders& folders,
                      const std::vector<std::string>& serial_ports);

// What SaveSettings writes: key and value text, in SaveSettings order.
std::vector<std::pair<std::string, std::string>> SavedSettingValues(const Settings& settings);

// Writes the saved values into ini (other lines untouched).
void WriteSettings(IniFile& ini, const Settings& settings);

// Writes the settings into the user's settings file, keeping every other line of it (the user's
// folder is made first when it is the per-user one). Empty on success, else the reason (a file
// that exists but cannot be read is left alone, not replaced).
Message SaveSettingsFile(const Settings& settings, const DataFolders& folders);

// The values "Valores por Defecto" puts back, as key and value (indexes are range-checked like
// loaded ones). Only the values: the configuration rules apply their effects.
void ResetToRestoredDefaults(Settings& settings);

// Sets one key's value from its text as the settings file would hold it (the read rules of that
// key). False when key is not a value key (unknown, or a list key).
bool SetSettingFromText(Settings& settings, std::string_view key, const std::string& text);

}  // namespace tevarro
