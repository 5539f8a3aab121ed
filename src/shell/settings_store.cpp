// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings_store.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <system_error>

#include "shell/hex_text.h"
#include "shell/configuration_lists.h"
#include "shell/safe_file.h"

namespace tevarro {

namespace {

// Describes the keys of the settings file as a table of rows, and reads, saves and resets values
// by walking it. A row holds a function returning its field in Settings, so one visitor in Assign
// turns text into a value of the right type and another in SavedSettingValues turns it back.
// Reading depends on row order: a list is filled before an index into it is checked, and the model
// is known before the flash rows. Saving has its own order and merges into the user's file under a
// lock. Restored defaults pass through Assign like values from the file.
template <auto Member>
constexpr auto& F(Settings& s) {
  // The auto& return type follows the field, so the address of F<&S::Top> is an IntRef and that of
  // a text field a TextRef. A field whose type changes no longer fits its row helper, and the
  // table stops compiling.
  return s.*Member;
}
// The flash fields sit one level down, inside flash1 and flash2, where a single member pointer of
// Settings cannot reach. These four plain functions take the place of F for them.
std::string& Flash1Start(Settings& s) { return s.flash1.start_address; }
int& Flash1Type(Settings& s) { return s.flash1.type; }
std::string& Flash2Start(Settings& s) { return s.flash2.start_address; }
int& Flash2Type(Settings& s) { return s.flash2.type; }

// The bound is applied after the default is chosen: WindowWidth=500 is read as 736, and 900 stays
// 900. Without a bound negative numbers pass, as for Top and Left.
constexpr SettingKey Int(std::string_view key, IntRef f, std::int64_t dflt, std::int64_t lower = kNoLowerBound) {
  return {key, SettingKind::Integer, f, dflt, {}, lower};
}
// For 64-bit fields. The id is stored as an index into kTrackBars, and Assign uses it for such a
// field without testing for -1, so an Int64Ref row has to be built here.
constexpr SettingKey Track(std::string_view key, Int64Ref f, std::int64_t dflt, TrackBarId id) {
  return {key, SettingKind::Integer, f, dflt, {}, kNoLowerBound, static_cast<int>(id)};
}
// The same for 8-bit fields, which also need a valid id. Assign cuts the number to its low byte
// before it applies the range.
constexpr SettingKey Track8(std::string_view key, ByteRef f, std::int64_t dflt, TrackBarId id) {
  return {key, SettingKind::Integer, f, dflt, {}, kNoLowerBound, static_cast<int>(id)};
}
// For an int field with a track bar: a number outside 32 bits falls back to the default first,
// then the range applies.
constexpr SettingKey Track32(std::string_view key, IntRef f, std::int64_t dflt, TrackBarId id) {
  return {key, SettingKind::Integer, f, dflt, {}, kNoLowerBound, static_cast<int>(id)};
}
// The default is an index too and gets the same range check as a value from the file: Puerto
// defaults to 0, but becomes -1 when there are no serial ports.
constexpr SettingKey Sel(std::string_view key, IntRef f, std::int64_t dflt, ChoiceList list,
                         SaveRule save = SaveRule::Always) {
  return {key, SettingKind::Selection, f, dflt, {}, kNoLowerBound, -1, list, save};
}
// An empty value counts as missing on reading, so dflt comes back even when the user emptied the
// field and saved it.
constexpr SettingKey Text(std::string_view key, TextRef f, std::string_view dflt, SaveRule save = SaveRule::Always) {
  return {key, SettingKind::Text, f, 0, dflt, kNoLowerBound, -1, ChoiceList::None, save};
}
// The default is kept as 1 or 0 in default_int, so that Assign can read a check state through the
// same number rules.
constexpr SettingKey Bool(std::string_view key, BoolRef f, bool dflt) {
  return {key, SettingKind::Bool, f, dflt ? 1 : 0};
}
// Both ends of the number range are included. The prefix is stored as the key of the row, so a
// list row can share its name with the selection that indexes it, as Idioma, Model and SR do.
constexpr SettingKey List(std::string_view prefix, ListRef f, int first, int last) {
  return {prefix, SettingKind::ListKeys, f, 0, {}, kNoLowerBound, -1, ChoiceList::None, SaveRule::Never, first, last};
}

using S = Settings;
using T = TrackBarId;

// Every key of the settings file, in the order LoadSettings reads them.
constexpr std::array kKeys = {
    Int("Top", &F<&S::Top>, 0),
    Int("Left", &F<&S::Left>, 0),
    Int("WindowHeight", &F<&S::WindowHeight>, 657, 657),
    Int("WindowWidth", &F<&S::WindowWidth>, 736, 736),
    Int("Form2Width", &F<&S::Form2Width>, 430, 430),
    Int("Form2Height", &F<&S::Form2Height>, 367, 367),
    Int("Form3Width", &F<&S::Form3Width>, 430, 430),
    Int("Form3Height", &F<&S::Form3Height>, 358, 358),
    List("Idioma", &F<&S::languages>, 0x0, 0x14),
    Sel("Idioma", &F<&S::Idioma>, 0, ChoiceList::Languages),
    List("FlashIC", &F<&S::flash_chips>, 0x0, 0x14),
    List("Model", &F<&S::models>, 0x1, 0x1E),
    Text("DirecJtag", &F<&S::DirecJtag>, "7FE00000"),
    Sel("Puerto", &F<&S::Puerto>, 0, ChoiceList::SerialPorts),
    Sel("Velocidad", &F<&S::Velocidad>, 6, ChoiceList::Speed),
    Sel("BitsDatos", &F<&S::BitsDatos>, 1, ChoiceList::DataBits),
    Sel("ControlFlujo", &F<&S::ControlFlujo>, 1, ChoiceList::FlowControl),
    Sel("FirmDireccion", &F<&S::FirmDireccion>, 0, ChoiceList::FirmwareAddress),
    Text("LongJtag", &F<&S::LongJtag>, "50000"),
    Sel("Paridad", &F<&S::Paridad>, 2, ChoiceList::Parity),
    Sel("BitsParada", &F<&S::BitsParada>, 0, ChoiceList::StopBits),
    Sel("Paralelo", &F<&S::Paralelo>, 1, ChoiceList::Parallel),
    // Our own: how the port is reached on Linux ("auto", "direct", "ppdev" or "ppdev:DEVICE").
    Text("AccesoParalelo", &F<&S::AccesoParalelo>, "auto"),
    Sel("TCS", &F<&S::TCS>, 0, ChoiceList::TablePosition),
    Sel("TPT", &F<&S::TPT>, 1, ChoiceList::TablePosition),
    List("SR", &F<&S::symbol_rate_files>, 0x0, 0x9),
    Sel("SR", &F<&S::SR>, 2, ChoiceList::SymbolRateFiles),
    Sel("NumCanales", &F<&S::NumCanales>, 0, ChoiceList::ChannelCount),
    Sel("NumTransp", &F<&S::NumTransp>, 0, ChoiceList::TransponderCount),
    Text("TrapAdr", &F<&S::TrapAdr>, "40010000"),
    Sel("Model", &F<&S::Model>, 0, ChoiceList::Models),
    Text("Flash1Start", &Flash1Start, "7FE00000", SaveRule::CustomModelOnly),
    Sel("Flash1Type", &Flash1Type, 0, ChoiceList::FlashChips, SaveRule::CustomModelOnly),
    Text("Flash2Start", &Flash2Start, "60000000", SaveRule::CustomModelOnly),
    Sel("Flash2Type", &Flash2Type, 0, ChoiceList::FlashChips, SaveRule::CustomModelOnly),
    Bool("FirmComando1", &F<&S::FirmComando1>, true),
    Bool("FirmComando2", &F<&S::FirmComando2>, false),
    Bool("FirmComando3", &F<&S::FirmComando3>, false),
    Bool("Fase1y2", &F<&S::Fase1y2>, true),
    Bool("Checksum", &F<&S::Checksum>, true),
    Bool("Progreso", &F<&S::Progreso>, true),
    Bool("Usar-firm-p+s-flash", &F<&S::UsarFirmPsFlash>, false),
    Bool("Usar-firm-p+s-archivo", &F<&S::UsarFirmPsArchivo>, true),
    Bool("Usar-firm-jtag-flash", &F<&S::UsarFirmJtagRamTable>, false),
    Bool("Usar-firm-jtag-ram", &F<&S::UsarFirmJtagFlashTable>, false),
    Bool("Usar-firm-jtag-imagen", &F<&S::UsarFirmJtagImagen>, false),
    Bool("Usar-firm-jtag-eeprom", &F<&S::UsarFirmJtagEeprom>, false),
    Bool("Usar-firm-jtag-archivo", &F<&S::UsarFirmJtagArchivo>, true),
    Text("LNB-low", &F<&S::LnbLow>, "9750"),
    Text("LNB-high", &F<&S::LnbHigh>, "10600"),
    Text("Sat-A", &F<&S::SatA>, "A"),
    Text("Sat-B", &F<&S::SatB>, "B"),
    Track8("RetardoStrobe", &F<&S::RetardoStrobe>, 10, T::RetardoStrobe),
    Track8("RetardoNegociacion1", &F<&S::RetardoNegociacion1>, 10, T::RetardoNegociacion1),
    Track("RetardoNegociacion2", &F<&S::RetardoNegociacion2>, 500, T::RetardoNegociacion2),
    Track("RetardoNegociacion3", &F<&S::RetardoNegociacion3>, 500, T::RetardoNegociacion3),
    Track8("RetardoNegociacion4", &F<&S::RetardoNegociacion4>, 10, T::RetardoNegociacion4),
    Track("RetardoApertura1", &F<&S::RetardoApertura1>, 100, T::RetardoApertura1),
    Track("RetardoApertura2", &F<&S::RetardoApertura2>, 100, T::RetardoApertura2),
    Track("RetardoClausura1", &F<&S::RetardoClausura1>, 500, T::RetardoClausura1),
    Track("RetardoClausura2", &F<&S::RetardoClausura2>, 500, T::RetardoClausura2),
    Track("RetardoBusy", &F<&S::RetardoBusy>, 300, T::RetardoBusy),
    Track("RetardoComienzo", &F<&S::RetardoComienzo>, 2000, T::RetardoComienzo),
    Track("RetardoVerificacion", &F<&S::RetardoVerificacion>, 1000, T::RetardoVerificacion),
    Track("RetardoEntreBytes", &F<&S::RetardoEntreBytes>, 0, T::RetardoEntreBytes),
    Track("DuracionTCK", &F<&S::DuracionTCK>, 0, T::DuracionTCK),
    Track8("CalidadJPEG", &F<&S::CalidadJPEG>, 100, T::CalidadJPEG),
    Sel("Tamano", &F<&S::Tamano>, 4, ChoiceList::CaptureSize),
    Sel("PestañaActiva", &F<&S::PestanaActiva>, 0, ChoiceList::Pages),
    Text("OpenDLgInitialDir", &F<&S::OpenDLgInitialDir>, ""),
    Text("SaveDLgInitialDir", &F<&S::SaveDLgInitialDir>, ""),
    Bool("Formato4:3", &F<&S::Formato4_3>, true),
    Bool("Formato16:9", &F<&S::Formato16_9>, false),
    Bool("FormatoOriginal", &F<&S::FormatoOriginal>, false),
    Bool("VerificarJtag", &F<&S::VerificarJtag>, true),
    Bool("ForzarJtag", &F<&S::ForzarJtag>, false),
    Bool("AddFirmwareCRC", &F<&S::AddFirmwareCRC>, false),
    Track32("WStartBits", &F<&S::WStartBits>, 1024, T::WStartBits),
    // Our own: 1 drains the JTAG debug link before every request (0: only when its state is unknown).
    Bool("VaciarEnlaceJtag", &F<&S::VaciarEnlaceJtag>, false),
};

// SavedSettingValues walks these names and not the key table, so a new key has to be added here as
// well to be saved, and the array size raised with it. A save rule can hold back a name listed
// here but cannot add one.
constexpr std::array<std::string_view, 75> kSaveOrder = {
    "Top", "Left", "WindowWidth", "WindowHeight", "Form2Width", "Form2Height", "Form3Width", "Form3Height",
    "Puerto", "Velocidad", "BitsDatos", "ControlFlujo", "FirmDireccion", "Paridad", "BitsParada", "Idioma",
    "Paralelo", "AccesoParalelo",
    // The fourteen delays, in the order of the key table.
    "RetardoStrobe", "RetardoNegociacion1", "RetardoNegociacion2", "RetardoNegociacion3", "RetardoNegociacion4",
    "RetardoApertura1", "RetardoApertura2", "RetardoClausura1", "RetardoClausura2", "RetardoBusy",
    "RetardoComienzo", "RetardoVerificacion", "RetardoEntreBytes", "DuracionTCK",
    "FirmComando1", "FirmComando2", "FirmComando3", "Fase1y2", "Checksum", "Progreso",
    "Usar-firm-p+s-flash", "Usar-firm-p+s-archivo", "Usar-firm-jtag-flash", "Usar-firm-jtag-ram",
    "Usar-firm-jtag-imagen", "Usar-firm-jtag-eeprom", "Usar-firm-jtag-archivo",
    "PestañaActiva", "OpenDLgInitialDir", "SaveDLgInitialDir", "DirecJtag", "LongJtag", "TCS", "TPT", "SR",
    "NumCanales", "NumTransp", "LNB-low", "LNB-high", "Sat-A", "Sat-B", "CalidadJPEG", "Tamano", "Formato4:3",
    "Formato16:9", "FormatoOriginal", "AddFirmwareCRC", "TrapAdr", "WStartBits",
    "VaciarEnlaceJtag",  // our own, beside the other debug-link setting
    "Flash1Start", "Flash1Type", "Flash2Start", "Flash2Type",
    "Model", "VerificarJtag", "ForzarJtag",
};

// The value is text in the form the settings file uses, so that restoring goes through the same
// parsing and range checks as loading.
struct RestoredValue {
  std::string_view key;
  std::string_view value;
};
// "Valores por Defecto". Not every value equals its missing-key default: RetardoBusy 500 (300),
// RetardoComienzo 3000 (2000), capture size 528 x 576 (720 x 576), 2000 channels and 200
// transponders (1000 and 100). The flash start is the list's first entry, "60000000".
constexpr std::array<RestoredValue, 38> kRestored = {{
    {"Puerto", "0"}, {"Velocidad", "6"}, {"BitsDatos", "1"}, {"ControlFlujo", "1"}, {"Paridad", "2"},
    {"BitsParada", "0"}, {"Paralelo", "1"}, {"NumCanales", "1"}, {"NumTransp", "1"}, {"TrapAdr", "40010000"},
    {"Flash1Type", "0"}, {"Flash1Start", "60000000"},
    {"RetardoStrobe", "10"}, {"RetardoNegociacion1", "10"}, {"RetardoNegociacion4", "10"},
    {"RetardoNegociacion2", "500"}, {"RetardoNegociacion3", "500"}, {"RetardoClausura1", "500"},
    {"RetardoClausura2", "500"}, {"RetardoBusy", "500"}, {"RetardoApertura1", "100"},
    {"RetardoApertura2", "100"}, {"RetardoComienzo", "3000"}, {"RetardoVerificacion", "1000"},
    {"RetardoEntreBytes", "0"}, {"DuracionTCK", "0"}, {"CalidadJPEG", "100"}, {"WStartBits", "1024"},
    {"Checksum", "1"}, {"Tamano", "1"}, {"TCS", "0"}, {"TPT", "1"}, {"LNB-low", "9750"},
    {"LNB-high", "10600"}, {"SR", "2"}, {"VerificarJtag", "1"}, {"ForzarJtag", "0"}, {"AddFirmwareCRC", "0"},
}};

// A miscounted array would leave empty names at its end.
constexpr bool NoEmptyNames() {
  // std::array accepts fewer initializers than its size and fills the rest with empty views: 74
  // names in the array of 75 would leave the last one empty. Too many names already fail to
  // compile.
  for (auto k : kSaveOrder) {
    if (k.empty()) return false;
  }
  for (auto r : kRestored) {
    if (r.key.empty()) return false;
  }
  return true;
}
// Runs the check during compilation, so a wrong count stops the build.
static_assert(NoEmptyNames());

// Merges several lambdas into one object whose call operator is overloaded, so std::visit picks
// the lambda by the type held in the variant. An alternative without a matching lambda is a
// compile error.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Lets Overloaded{...} take its base types from the lambdas given to it.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Both ends belong to the range. The arguments are 64-bit throughout, so narrower fields are
// widened first and cut back only after the range is applied.
std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::min(std::max(v, lo), hi); }

// Tested before a number is narrowed to int or to a byte, since the cast alone would turn a number
// beyond 32 bits into an unrelated one.
bool FitsInt(std::int64_t v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Applies the read rules of row to a value text (empty text = missing key).
void Assign(const SettingKey& row, Settings& s, const std::string& text) {
  // Missing text and text that is not a number both give the default, so the branches below start
  // from a usable number.
  auto number = [&](std::int64_t dflt) {
    if (text.empty()) return dflt;
    return IniFile::ParseInteger(text).value_or(dflt);
  };
  std::visit(Overloaded{
                 [&](IntRef f) {
                   std::int64_t v = number(row.default_int);
                   if (row.kind == SettingKind::Selection) {
                     // The test against the list also guarantees that the result fits an int. With
                     // five entries, 4 is kept while 5 and -3 both become -1.
                     v = (v >= 0 && v < ChoiceListSize(row.list, s)) ? v : -1;
                   } else {
                     // The window and dialog sizes are 32-bit: a number beyond is not one.
                     if (!FitsInt(v)) v = row.default_int;
                     if (row.lower_bound != kNoLowerBound) v = std::max(v, row.lower_bound);
                     if (row.track_bar >= 0) {
                       const auto& t = kTrackBars[static_cast<std::size_t>(row.track_bar)];
                       // Brings a number beyond either end to the nearest end instead of replacing
                       // it with the default.
                       v = Clamp(v, t.min, t.max);
                     }
                   }
                   f(s) = static_cast<int>(v);
                 },
                 [&](Int64Ref f) {
                   // The index is used unchecked, which relies on Track having built the row; the
                   // row's default of -1 would point outside kTrackBars.
                   const auto& t = kTrackBars[static_cast<std::size_t>(row.track_bar)];
                   f(s) = Clamp(number(row.default_int), t.min, t.max);
                 },
                 [&](ByteRef f) {
                   // Read as a 32-bit integer and kept in 8 bits, as the program always stored
                   // these: 300 becomes 44; then the track bar's range applies.
                   std::int64_t v = number(row.default_int);
                   if (!FitsInt(v)) v = row.default_int;
                   // The unsigned cast makes the cut well defined for negative numbers too: -1
                   // becomes 255 before the range is applied.
                   v = static_cast<std::int64_t>(static_cast<std::uint64_t>(v) & 0xFF);
                   const auto& t = kTrackBars[static_cast<std::size_t>(row.track_bar)];
                   f(s) = static_cast<std::uint8_t>(Clamp(v, t.min, t.max));
                 },
                 [&](BoolRef f) { f(s) = number(row.default_int) != 0; },
                 [&](TextRef f) { f(s) = text.empty() ? std::string(row.default_text) : text; },
                 [](ListRef) {},
             },
             row.field);
}

// Within a group of choices the last one set wins; none set leaves the group without a choice.
void KeepLastChoice(std::initializer_list<bool*> group) {
  // Stays null when no member of the group is set.
  bool* last = nullptr;
  for (bool* b : group) {
    if (*b) last = b;
  }
  // Writes each member anew: true, true, false becomes false, true, false. With last still null no
  // member matches, so they all stay false.
  for (bool* b : group) *b = (b == last);
}

// Removes repeated separators as well, but keeps a lone "/" because that is the root folder and
// not an ending.
std::string WithoutTrailingSeparator(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

// The spans point into constant arrays with static storage, so callers may keep them for the life
// of the program.
std::span<const SettingKey> SettingKeys() { return kKeys; }
std::span<const std::string_view> SaveOrder() { return kSaveOrder; }

const SettingKey* FindSettingKey(std::string_view key) {
  for (const auto& row : kKeys) {
    // Idioma, Model and SR each appear twice, with the list row first. Without the kind test a
    // lookup would return the list row, and the selected index could be neither saved nor set.
    if (row.key == key && row.kind != SettingKind::ListKeys) return &row;
  }
  return nullptr;
}

// Serial ports, languages, flash chips, models and symbol rate files are counted from the settings
// themselves, so they have to be filled before an index into them is checked. The other sizes are
// constants.
int ChoiceListSize(ChoiceList list, const Settings& s) {
  auto n = [](const auto& v) { return static_cast<int>(v.size()); };
  switch (list) {
    // With size 0 no index is in range, so a selection row without a list would end up as -1.
    case ChoiceList::None: return 0;
    case ChoiceList::SerialPorts: return n(s.serial_ports);
    case ChoiceList::Speed: return n(kSpeedEntries);
    case ChoiceList::DataBits: return n(kDataBitsEntries);
    case ChoiceList::FlowControl: return n(kFlowEntries);
    case ChoiceList::FirmwareAddress: return n(kFirmwareAddresses);
    case ChoiceList::Parity: return n(kParityEntries);
    case ChoiceList::StopBits: return n(kStopBitsEntries);
    case ChoiceList::Parallel: return n(kParallelRanges);
    case ChoiceList::TablePosition: return n(kTablePositions);
    case ChoiceList::Languages: return n(s.languages);
    case ChoiceList::FlashChips: return n(s.flash_chips);
    case ChoiceList::Models: return n(s.models);
    case ChoiceList::SymbolRateFiles: return n(s.symbol_rate_files);
    case ChoiceList::ChannelCount: return n(kChannelCounts);
    case ChoiceList::TransponderCount: return n(kTransponderCounts);
    case ChoiceList::CaptureSize: return n(kCaptureSizes);
    case ChoiceList::Pages: return kPageCount;
  }
  // Reached only by a value that is none of the enumerators. The switch has no default label,
  // which lets compilers warn when a new list is not handled.
  return 0;
}

// At least one digit is written, so the list key for 0 is SR0 and cannot be confused with the
// selection key SR. The last model number, 30, gives Model1E.
std::string ListKeyName(std::string_view prefix, int number) {
  std::string digits = IntToHex(static_cast<std::uint64_t>(number), 1);
  return std::string(prefix) + digits;
}

IniFile LayeredSettingsFile(const DataFolders& folders) {
  return LayeredSettingsFile(IniFile::Load(folders.user_dir() + std::string(kSettingsFileName)), folders);
}

IniFile LayeredSettingsFile(IniFile user, const DataFolders& folders) {
  const std::string name(kSettingsFileName);
  IniFile merged = std::move(user);
  // With no shipped folder there is nothing to fill in, and the user's file is returned as it is.
  if (folders.shipped_dir().empty()) return merged;
  const IniFile shipped = IniFile::Load(folders.shipped_dir() + name);
  const std::string section(kSettingsSection);
  for (const auto& row : kKeys) {
    if (row.kind == SettingKind::ListKeys) {
      // The whole range is searched before anything is copied, because the choice is made for the
      // list as a unit. A user's file with just Model1 keeps a list of one model, even if the
      // shipped file names five.
      bool users = false;
      for (int i = row.list_first; i <= row.list_last && !users; ++i) {
        users = merged.HasKey(section, ListKeyName(row.key, i));
      }
      if (users) continue;
      for (int i = row.list_first; i <= row.list_last; ++i) {
        const std::string key = ListKeyName(row.key, i);
        // Empty shipped values are not copied, so such a key stays missing and the reader applies
        // its own default.
        if (std::string value = shipped.ReadString(section, key, ""); !value.empty()) {
          merged.WriteString(section, key, value);
        }
      }
      continue;
    }
    const std::string key(row.key);
    // A missing key and an empty one look alike here, so a key the user left blank takes the
    // shipped value.
    if (!merged.ReadString(section, key, "").empty()) continue;
    if (std::string value = shipped.ReadString(section, key, ""); !value.empty()) {
      merged.WriteString(section, key, value);
    }
  }
  return merged;
}

void ReadSettingsFile(const IniFile& ini, Settings& s, const DataFolders& folders,
                      const std::vector<std::string>& serial_ports) {
  const std::string section(kSettingsSection);
  s.serial_ports = serial_ports;
  // Done before the rows are read because Puerto is checked against this list and is an index into
  // its sorted form. The order is that of plain text, so a name ending in 10 comes before the same
  // name ending in 2.
  std::sort(s.serial_ports.begin(), s.serial_ports.end());
  for (const auto& row : kKeys) {
    if (row.kind == SettingKind::ListKeys) {
      // std::get throws if the field is not a ListRef; List sets the kind and the field together,
      // which keeps the two in step.
      auto& list = std::get<ListRef>(row.field)(s);
      // Settings may already hold a list from an earlier read, and the new names would otherwise
      // be appended to it.
      list.clear();
      // Model entry 0 is the custom entry; its text comes from the catalogue.
      if (row.key == "Model") list.emplace_back();
      for (int i = row.list_first; i <= row.list_last; ++i) {
        std::string name = ini.ReadString(section, ListKeyName(row.key, i), "");
        // Entries are packed, so an index need not equal the number in the key: if the file for
        // Idioma1 is absent, the name from Idioma2 lands at index 1.
        if (!name.empty() && folders.Has(name + ".ini")) list.push_back(name);
      }
      continue;
    }
    // Works because the Model row stands before the flash rows in the table. For another model, or
    // for none (-1), the flash fields keep what they held before the call.
    if (row.save == SaveRule::CustomModelOnly && s.Model != 0) continue;
    Assign(row, s, ini.ReadString(section, std::string(row.key), ""));
  }
  // Groups are settled after the loop because each key was read on its own, with its own default.
  // With only FirmComando3=1 in the file, FirmComando1 is true by default as well, and the later
  // one wins.
  KeepLastChoice({&s.FirmComando1, &s.FirmComando2, &s.FirmComando3});
  KeepLastChoice({&s.UsarFirmPsFlash, &s.UsarFirmPsArchivo});
  // The JTAG sources are settled by the JTAG layer once the settings are in (ApplyJtagSourcePreset):
  // each true key is a choice with its preset, in the read order.
  // The picture formats in the order they are read: of two true keys the later one wins.
  KeepLastChoice({&s.Formato4_3, &s.Formato16_9, &s.FormatoOriginal});
  // A page index the window does not have shows the first page.
  if (s.PestanaActiva < 0) s.PestanaActiva = 0;
  // The folder is known only at run time, so the table gives both dialog folders an empty default
  // and they are filled in here.
  const std::string folder = WithoutTrailingSeparator(folders.user_dir());
  if (s.OpenDLgInitialDir.empty()) s.OpenDLgInitialDir = folder;
  if (s.SaveDLgInitialDir.empty()) s.SaveDLgInitialDir = folder;
}

// Returns the values as text without touching a file; WriteSettings puts them into one.
std::vector<std::pair<std::string, std::string>> SavedSettingValues(const Settings& settings) {
  Settings& s = const_cast<Settings&>(settings);  // the accessors are shared with reading; nothing is changed
  std::vector<std::pair<std::string, std::string>> out;
  for (std::string_view key : kSaveOrder) {
    const SettingKey* row = FindSettingKey(key);
    if (row == nullptr) continue;
    // The same rule as in reading. Leaving the flash keys out, instead of writing them empty, lets
    // the values already in the file survive while another model is selected.
    if (row->save == SaveRule::CustomModelOnly && s.Model != 0) continue;
    std::string value = std::visit(Overloaded{
                                       [&](IntRef f) { return std::to_string(f(s)); },
                                       [&](Int64Ref f) { return std::to_string(f(s)); },
                                       [&](ByteRef f) { return std::to_string(static_cast<int>(f(s))); },
                                       [&](BoolRef f) { return std::string(f(s) ? "1" : "0"); },
                                       [&](TextRef f) { return f(s); },
                                       [&](ListRef) { return std::string(); },
                                   },
                                   row->field);
    // An index without a choice is written as -1 like any other number.
    out.emplace_back(std::string(key), std::move(value));
  }
  return out;
}

// Replaces the values in ini one by one, so a key that SavedSettingValues leaves out keeps the
// text it has there.
void WriteSettings(IniFile& ini, const Settings& settings) {
  const std::string section(kSettingsSection);
  for (const auto& [key, value] : SavedSettingValues(settings)) ini.WriteString(section, key, value);
}

// The order matters: the folder has to exist before the path in it is used, and the lock has to be
// taken before the old content is read.
Message SaveSettingsFile(const Settings& settings, const DataFolders& folders) {
  Message error;
  if (!folders.PrepareUserDir(error)) return error;
  const std::string path = folders.WritePath(kSettingsFileName);
  // Held from the read to the rename, so that a second program's update is neither overwritten
  // nor lost.
  FileUpdateLock lock(path);
  // Stays empty when there is no file yet, and the settings are then written into an empty one.
  std::string bytes;
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && !ReadWholeFile(path, bytes, error, kMaxIniFileBytes)) {
    // Writing now would drop the list keys and everything else the user keeps in the file.
    return Message(OwnText::SettingsFileKept, {error});
  }
  IniFile ini = IniFile::FromBytes(bytes);
  WriteSettings(ini, settings);
  // The lock is still held here, as it is released when the function returns.
  if (!ini.Save(path, error)) return error;
  return {};
}

// Applies the rules of one row and nothing more: neither the custom model condition nor the
// one-choice groups are looked at. An index is checked against the lists that settings holds at
// the time.
bool SetSettingFromText(Settings& settings, std::string_view key, const std::string& text) {
  const SettingKey* row = FindSettingKey(key);
  if (row == nullptr) return false;
  // Values given here are trimmed like the file's.
  IniFile one = IniFile::FromText("[S]\nK=" + text);
  // Blank text arrives here as empty after trimming and therefore sets the key's default.
  Assign(*row, settings, one.ReadString("S", "K", ""));
  return true;
}

// Keys not in the table, such as the language, the model and the window sizes, keep their values.
// The result of each call is not looked at, so a name in the table has to match a value key
// exactly.
void ResetToRestoredDefaults(Settings& settings) {
  for (const auto& r : kRestored) SetSettingFromText(settings, r.key, std::string(r.value));
}

}  // namespace tevarro
