// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the decoder keeps its settings in the EEPROM, and the choice lists with the values they
// store: one row per field and per entry. The rules that use them are in eeprom_fields.cpp.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/catalogue_keys.h"

namespace tevarro {

// Every interpreted field, in the order the page and the command line list them.
enum class FieldId : int {
  Country, ProviderId, SoftwareVersion, ProviderIdSort, AudioSecondary, AudioPrimary, Subtitles,
  LastChannel, Sections, Epg, Luminosity, ColourSystem, StartupMode, Diseqc, CountryCode, SerialNumber,
  Sat1Name, Sat1Band, Sat1Antenna, Sat1Frequency, Sat1SymbolRate, Sat1Fec, Sat1Polarity, Sat1Tone22k, Sat1Lnb,
  Sat2Name, Sat2Band, Sat2Antenna, Sat2Frequency, Sat2SymbolRate, Sat2Fec, Sat2Polarity, Sat2Tone22k, Sat2Lnb,
};
constexpr int kEepromFieldCount = 34;
constexpr int kEepromSatelliteFieldCount = 9;
constexpr int kFirstSatelliteField = static_cast<int>(FieldId::Sat1Name);

enum class FieldKind : std::uint8_t {
  ChoiceWithHexBox,  // a list whose last entry "otro" opens a hex box for the raw bytes
  NumberWithHex,     // a decimal box, with a read-only hex display of the stored bytes
  DigitsWithHex,     // a digit box whose characters are stored, with a read-only hex display
  SatelliteName,     // an editable list of names
  Choice,            // a list whose index is the stored byte
  Number,            // a decimal box
};

// One list entry: its text (literal, or the catalogue's traduc<key> when key >= 0) and the hex
// text it stores (empty for entries whose index is what is stored, and for "otro").
struct ChoiceEntry {
  std::string_view text;
  int key;
  std::string_view value;
};

inline constexpr int kOtherKey = msg::kOtherChoice;  // "otro": the hex box holds the value

// The lists, kept in their own namespace: their names are common words elsewhere too.
namespace eeprom_map {

inline constexpr ChoiceEntry kCountries[] = {
    {"ESP", -1, "455350"}, {"ITA", -1, "495441"}, {"NLD", -1, "4E4C44"}, {"POL", -1, "504F4C"},
    {"GBR", -1, "474252"}, {"FRA", -1, "465241"}, {"otro", kOtherKey, ""},
};
inline constexpr ChoiceEntry kProviders[] = {
    {"0003", -1, "0003"}, {"0004", -1, "0004"}, {"0005", -1, "0005"}, {"0009", -1, "0009"},
    {"000A", -1, "000A"}, {"000C", -1, "000C"}, {"000D", -1, "000D"}, {"000E", -1, "000E"},
    {"000F", -1, "000F"}, {"0010", -1, "0010"}, {"0011", -1, "0011"}, {"0012", -1, "0012"},
    {"0013", -1, "0013"}, {"0014", -1, "0014"}, {"0019", -1, "0019"}, {"001A", -1, "001A"},
    {"001C", -1, "001C"}, {"001D", -1, "001D"}, {"0025", -1, "0025"}, {"0026", -1, "0026"},
    {"0029", -1, "0029"}, {"002A", -1, "002A"}, {"002E", -1, "002E"}, {"002F", -1, "002F"},
    {"0037", -1, "0037"}, {"FFFF", -1, "FFFF"}, {"otro", kOtherKey, ""},
};
inline constexpr ChoiceEntry kLanguages[] = {
    {"esl", -1, "65736C"}, {"eng", -1, "656E67"}, {"fra", -1, "667261"}, {"dut", -1, "647574"},
    {"ita", -1, "697461"}, {"pol", -1, "706F6C"}, {"otro", kOtherKey, ""},
};
// Sections: the BCT15xx entries store the same bytes as the BCT14xx ones above them, so decoding
// only ever finds the first three.
inline constexpr ChoiceEntry kSections[] = {
    {"0 y 1 (BCT14xx)", 305, "00800080000000000000000002A7"},
    {"0 y 2 (BCT14xx)", 306, "00800080000000000000000001A4"},
    {"1 y 2 (BCT14xx)", 307, "00800080000000000000000000A5"},
    {"1 y 2 (BCT15xx)", 347, "00800080000000000000000002A7"},
    {"1 y 3 (BCT15xx)", 348, "00800080000000000000000001A4"},
    {"2 y 3 (BCT15xx)", 349, "00800080000000000000000000A5"},
    {"otro", kOtherKey, ""},
};
inline constexpr ChoiceEntry kEpgSets[] = {
    {"Español", 314, "3B00060000000000"}, {"Francés", 315, "3F50000000000000"},
    {"Holandés", 316, "3B00000060000000"}, {"Italiano", 317, "3B00000600000000"},
    {"Polaco", 318, "3B00000000600000"}, {"Todos", 319, "3F00060660060000"},
    {"Mínimo", 320, "3B00000000000000"}, {"Ninguno", 321, "0000000000000000"},
    {"otro", kOtherKey, ""},
};
inline constexpr ChoiceEntry kLuminosity[] = {
    {"Baja", 308, "80"}, {"Media Baja", 309, "81"}, {"Media Alta", 310, "82"}, {"Alta", 311, "83"},
    {"otro", kOtherKey, ""},
};
inline constexpr ChoiceEntry kColourSystems[] = {{"Pal", -1, "00"}, {"Secam", -1, "FF"}, {"otro", kOtherKey, ""}};
inline constexpr ChoiceEntry kStartupModes[] = {
    {"Stand-By", 312, "00"}, {"Encendido", 313, "FF"}, {"otro", kOtherKey, ""}};
inline constexpr ChoiceEntry kDiseqc[] = {{"On", -1, "0000"}, {"Off", -1, "FFFF"}, {"otro", kOtherKey, ""}};

inline constexpr ChoiceEntry kBands[] = {{"Ku", -1, ""}, {"C", -1, ""}};
inline constexpr ChoiceEntry kAntennas[] = {{"1", -1, ""}, {"2", -1, ""}};
inline constexpr ChoiceEntry kSymbolRates[] = {{"22000", -1, ""}, {"27500", -1, ""}};
inline constexpr ChoiceEntry kFecs[] = {{"1/2", -1, ""}, {"2/3", -1, ""}, {"3/4", -1, ""},
                                        {"5/6", -1, ""}, {"7/8", -1, ""}, {"8/9", -1, ""}};
inline constexpr ChoiceEntry kPolarities[] = {{"V", -1, ""}, {"H", -1, ""}};
inline constexpr ChoiceEntry kTones[] = {{"Off", -1, ""}, {"On", -1, ""}};
// Offered in the name lists; any other name may be typed.
inline constexpr ChoiceEntry kSatelliteNames[] = {
    {"ASTRA", -1, ""}, {"HOTBIRD", -1, ""}, {"HISPASAT", -1, ""}, {"EUTELSAT", -1, ""},
    {"TURKSAT", -1, ""}, {"THOR", -1, ""}, {"OTROS", -1, ""},
};

}  // namespace eeprom_map

struct FieldDef {
  FieldId id;
  std::string_view key;  // the command line's name
  int caption;           // traduc<caption>
  FieldKind kind;
  std::span<const ChoiceEntry> entries;
  int address;       // first byte (for satellite fields: offset from the block's base)
  int length;        // bytes stored
  int pair_address;  // first byte of the check pair, -1 for none
  int copy_address;  // where the bytes are stored a second time, -1 for none
  int max_chars;     // of the text box, 0 for no limit
  std::string_view default_text;  // an emptied box takes it
  char pad;          // left padding of the box on leaving
  int decoded_entries;  // how many leading entries decoding may select
  int type_limit;    // a typed number above this becomes "0" at once (-1: none)
  int leave_min;     // on leaving, a number outside leave_min..leave_max takes the default (-1: none)
  int leave_max;
};

namespace eeprom_map {

// The sixteen fields outside the satellite blocks.
inline constexpr FieldDef kFields[] = {
    {FieldId::Country, "country", 288, FieldKind::ChoiceWithHexBox, kCountries, 0x002, 3, 0x069, -1, 6, "455350", '0', 6, -1, -1, -1},
    {FieldId::ProviderId, "provider_id", 289, FieldKind::ChoiceWithHexBox, kProviders, 0x007, 2, 0x06D, -1, 4, "000C", '0', 26, -1, -1, -1},
    {FieldId::SoftwareVersion, "software_version", 290, FieldKind::NumberWithHex, {}, 0x009, 1, -1, -1, 3, "0", '0', 0, 255, -1, -1},
    {FieldId::ProviderIdSort, "provider_id_sort", 291, FieldKind::ChoiceWithHexBox, kProviders, 0x055, 2, 0x079, -1, 4, "000C", '0', 26, -1, -1, -1},
    {FieldId::AudioSecondary, "audio_secondary", 293, FieldKind::ChoiceWithHexBox, kLanguages, 0x057, 3, 0x07B, -1, 6, "65736C", '0', 6, -1, -1, -1},
    {FieldId::AudioPrimary, "audio_primary", 292, FieldKind::ChoiceWithHexBox, kLanguages, 0x05B, 3, 0x07F, -1, 6, "65736C", '0', 6, -1, -1, -1},
    {FieldId::Subtitles, "subtitles", 294, FieldKind::ChoiceWithHexBox, kLanguages, 0x05E, 3, -1, -1, 6, "65736C", '0', 6, -1, -1, -1},
    {FieldId::LastChannel, "last_channel", 295, FieldKind::NumberWithHex, {}, 0x065, 2, 0x08B, -1, 5, "0", '0', 0, 2002, -1, -1},
    {FieldId::Sections, "sections", 296, FieldKind::ChoiceWithHexBox, kSections, 0x08E, 14, -1, 0x09C, 28, "00800080000000000000000002A7", '0', 3, -1, -1, -1},
    {FieldId::Epg, "epg", 303, FieldKind::ChoiceWithHexBox, kEpgSets, 0x0DE, 8, -1, -1, 16, "000000000000", '0', 8, -1, -1, -1},
    {FieldId::Luminosity, "luminosity", 297, FieldKind::ChoiceWithHexBox, kLuminosity, 0x403, 1, -1, -1, 2, "83", '8', 4, -1, -1, -1},
    {FieldId::ColourSystem, "colour_system", 298, FieldKind::ChoiceWithHexBox, kColourSystems, 0x406, 1, -1, -1, 2, "00", '0', 2, -1, -1, -1},
    {FieldId::StartupMode, "startup_mode", 299, FieldKind::ChoiceWithHexBox, kStartupModes, 0x418, 1, -1, -1, 2, "00", '0', 2, -1, -1, -1},
    {FieldId::Diseqc, "diseqc", 300, FieldKind::ChoiceWithHexBox, kDiseqc, 0x733, 2, -1, -1, 4, "0000", '0', 2, -1, -1, -1},
    {FieldId::CountryCode, "country_code", 301, FieldKind::DigitsWithHex, {}, 0x7D0, 2, -1, -1, 0, "00", '0', 0, -1, -1, -1},
    {FieldId::SerialNumber, "serial_number", 302, FieldKind::DigitsWithHex, {}, 0x7D2, 12, -1, -1, 12, "000000000000", '0', 0, -1, -1, -1},
};

// The nine fields of a satellite block, addresses as offsets from the block's base. The name's
// width, key prefix and default differ between the two blocks (kSatellites).
inline constexpr FieldDef kSatelliteFields[] = {
    {FieldId::Sat1Name, "name", 285, FieldKind::SatelliteName, kSatelliteNames, 0, 0, -1, -1, 0, "", '\0', 0, -1, -1, -1},
    {FieldId::Sat1Band, "band", 217, FieldKind::Choice, kBands, 22, 1, -1, -1, 0, "", '0', 2, -1, -1, -1},
    {FieldId::Sat1Antenna, "antenna", 286, FieldKind::Choice, kAntennas, 23, 1, -1, -1, 0, "", '0', 2, -1, -1, -1},
    {FieldId::Sat1Frequency, "frequency", 212, FieldKind::Number, {}, 26, 2, -1, -1, 5, "11970", '0', 0, -1, 9000, 13000},
    {FieldId::Sat1SymbolRate, "symbol_rate", 168, FieldKind::Choice, kSymbolRates, 28, 1, -1, -1, 0, "", '0', 2, -1, -1, -1},
    {FieldId::Sat1Fec, "fec", 165, FieldKind::Choice, kFecs, 29, 1, -1, -1, 0, "", '0', 6, -1, -1, -1},
    {FieldId::Sat1Polarity, "polarity", 213, FieldKind::Choice, kPolarities, 30, 1, -1, -1, 0, "", '0', 2, -1, -1, -1},
    {FieldId::Sat1Tone22k, "tone22k", 190, FieldKind::Choice, kTones, 31, 1, -1, -1, 0, "", '0', 2, -1, -1, -1},
    {FieldId::Sat1Lnb, "lnb", 287, FieldKind::Number, {}, 35, 2, -1, -1, 5, "10600", '0', 0, -1, 9000, 13000},
};

struct SatelliteBlock {
  std::string_view key_prefix;  // "sat1." or "sat2."
  int caption;                  // group caption
  int base;
  int name_width;
  std::string_view default_name;
};
inline constexpr SatelliteBlock kSatellites[] = {
    {"sat1.", 283, 0x00B, 21, "ASTRA"},
    {"sat2.", 284, 0x030, 22, "OTROS"},
};

}  // namespace eeprom_map

}  // namespace tevarro
