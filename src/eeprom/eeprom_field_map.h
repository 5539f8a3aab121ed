// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the decoder keeps its settings in the EEPROM, and the choice lists with the values they
// store: one row per field and per entry. The rules that use them are in eeprom_fields.cpp.
#include <array>
#include <cstdint>
#include <optional>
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

// One list entry: its text (the catalogue's text of key, or the literal text for entries without
// one) and the hex text it stores (empty for entries whose index is what is stored, and for "otro").
struct ChoiceEntry {
  std::string_view text;
  std::optional<Key> key;
  std::string_view value;
};

// The lists, kept in their own namespace: their names are common words elsewhere too.
namespace eeprom_map {

inline constexpr ChoiceEntry kCountries[] = {
    {"ESP", {}, "455350"}, {"ITA", {}, "495441"}, {"NLD", {}, "4E4C44"}, {"POL", {}, "504F4C"},
    {"GBR", {}, "474252"}, {"FRA", {}, "465241"}, {"otro", Key::OtherChoice, ""},
};
inline constexpr ChoiceEntry kProviders[] = {
    {"0003", {}, "0003"}, {"0004", {}, "0004"}, {"0005", {}, "0005"}, {"0009", {}, "0009"},
    {"000A", {}, "000A"}, {"000C", {}, "000C"}, {"000D", {}, "000D"}, {"000E", {}, "000E"},
    {"000F", {}, "000F"}, {"0010", {}, "0010"}, {"0011", {}, "0011"}, {"0012", {}, "0012"},
    {"0013", {}, "0013"}, {"0014", {}, "0014"}, {"0019", {}, "0019"}, {"001A", {}, "001A"},
    {"001C", {}, "001C"}, {"001D", {}, "001D"}, {"0025", {}, "0025"}, {"0026", {}, "0026"},
    {"0029", {}, "0029"}, {"002A", {}, "002A"}, {"002E", {}, "002E"}, {"002F", {}, "002F"},
    {"0037", {}, "0037"}, {"FFFF", {}, "FFFF"}, {"otro", Key::OtherChoice, ""},
};
inline constexpr ChoiceEntry kLanguages[] = {
    {"esl", {}, "65736C"}, {"eng", {}, "656E67"}, {"fra", {}, "667261"}, {"dut", {}, "647574"},
    {"ita", {}, "697461"}, {"pol", {}, "706F6C"}, {"otro", Key::OtherChoice, ""},
};
// Sections: the BCT15xx entries store the same bytes as the BCT14xx ones above them, so decoding
// only ever finds the first three.
inline constexpr ChoiceEntry kSections[] = {
    {"0 y 1 (BCT14xx)", Key::Sections01Bct14, "00800080000000000000000002A7"},
    {"0 y 2 (BCT14xx)", Key::Sections02Bct14, "00800080000000000000000001A4"},
    {"1 y 2 (BCT14xx)", Key::Sections12Bct14, "00800080000000000000000000A5"},
    {"1 y 2 (BCT15xx)", Key::Sections12Bct15, "00800080000000000000000002A7"},
    {"1 y 3 (BCT15xx)", Key::Sections13Bct15, "00800080000000000000000001A4"},
    {"2 y 3 (BCT15xx)", Key::Sections23Bct15, "00800080000000000000000000A5"},
    {"otro", Key::OtherChoice, ""},
};
inline constexpr ChoiceEntry kEpgSets[] = {
    {"Español", Key::EpgSpanish, "3B00060000000000"}, {"Francés", Key::EpgFrench, "3F50000000000000"},
    {"Holandés", Key::EpgDutch, "3B00000060000000"}, {"Italiano", Key::EpgItalian, "3B00000600000000"},
    {"Polaco", Key::EpgPolish, "3B00000000600000"}, {"Todos", Key::EpgAll, "3F00060660060000"},
    {"Mínimo", Key::EpgMinimum, "3B00000000000000"}, {"Ninguno", Key::EpgNone, "0000000000000000"},
    {"otro", Key::OtherChoice, ""},
};
inline constexpr ChoiceEntry kLuminosity[] = {
    {"Baja", Key::LuminosityLow, "80"}, {"Media Baja", Key::LuminosityMediumLow, "81"},
    {"Media Alta", Key::LuminosityMediumHigh, "82"}, {"Alta", Key::LuminosityHigh, "83"},
    {"otro", Key::OtherChoice, ""},
};
inline constexpr ChoiceEntry kColourSystems[] = {{"Pal", {}, "00"}, {"Secam", {}, "FF"}, {"otro", Key::OtherChoice, ""}};
inline constexpr ChoiceEntry kStartupModes[] = {
    {"Stand-By", Key::StartupStandBy, "00"}, {"Encendido", Key::StartupOn, "FF"}, {"otro", Key::OtherChoice, ""}};
inline constexpr ChoiceEntry kDiseqc[] = {{"On", {}, "0000"}, {"Off", {}, "FFFF"}, {"otro", Key::OtherChoice, ""}};

inline constexpr ChoiceEntry kBands[] = {{"Ku", {}, ""}, {"C", {}, ""}};
inline constexpr ChoiceEntry kAntennas[] = {{"1", {}, ""}, {"2", {}, ""}};
inline constexpr ChoiceEntry kSymbolRates[] = {{"22000", {}, ""}, {"27500", {}, ""}};
inline constexpr ChoiceEntry kFecs[] = {{"1/2", {}, ""}, {"2/3", {}, ""}, {"3/4", {}, ""},
                                        {"5/6", {}, ""}, {"7/8", {}, ""}, {"8/9", {}, ""}};
inline constexpr ChoiceEntry kPolarities[] = {{"V", {}, ""}, {"H", {}, ""}};
inline constexpr ChoiceEntry kTones[] = {{"Off", {}, ""}, {"On", {}, ""}};
// Offered in the name lists; any other name may be typed.
inline constexpr ChoiceEntry kSatelliteNames[] = {
    {"ASTRA", {}, ""}, {"HOTBIRD", {}, ""}, {"HISPASAT", {}, ""}, {"EUTELSAT", {}, ""},
    {"TURKSAT", {}, ""}, {"THOR", {}, ""}, {"OTROS", {}, ""},
};

}  // namespace eeprom_map

struct FieldDef {
  FieldId id;
  std::string_view key;  // the command line's name
  Key caption;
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
    {FieldId::Country, "country", Key::CountryCaption, FieldKind::ChoiceWithHexBox, kCountries, 0x002, 3, 0x069, -1, 6, "455350", '0', 6, -1, -1, -1},
    {FieldId::ProviderId, "provider_id", Key::ProviderIdCaption, FieldKind::ChoiceWithHexBox, kProviders, 0x007, 2, 0x06D, -1, 4, "000C", '0', 26, -1, -1, -1},
    {FieldId::SoftwareVersion, "software_version", Key::SoftwareVersionCaption, FieldKind::NumberWithHex, {}, 0x009, 1, -1, -1, 3, "0", '0', 0, 255, -1, -1},
    {FieldId::ProviderIdSort, "provider_id_sort", Key::SortProviderIdCaption, FieldKind::ChoiceWithHexBox, kProviders, 0x055, 2, 0x079, -1, 4, "000C", '0', 26, -1, -1, -1},
    {FieldId::AudioSecondary, "audio_secondary", Key::SecondaryAudioCaption, FieldKind::ChoiceWithHexBox, kLanguages, 0x057, 3, 0x07B, -1, 6, "65736C", '0', 6, -1, -1, -1},
    {FieldId::AudioPrimary, "audio_primary", Key::PrimaryAudioCaption, FieldKind::ChoiceWithHexBox, kLanguages, 0x05B, 3, 0x07F, -1, 6, "65736C", '0', 6, -1, -1, -1},
    {FieldId::Subtitles, "subtitles", Key::SubtitlesCaption, FieldKind::ChoiceWithHexBox, kLanguages, 0x05E, 3, -1, -1, 6, "65736C", '0', 6, -1, -1, -1},
    {FieldId::LastChannel, "last_channel", Key::LastChannelCaption, FieldKind::NumberWithHex, {}, 0x065, 2, 0x08B, -1, 5, "0", '0', 0, 2002, -1, -1},
    {FieldId::Sections, "sections", Key::SectionsCaption, FieldKind::ChoiceWithHexBox, kSections, 0x08E, 14, -1, 0x09C, 28, "00800080000000000000000002A7", '0', 3, -1, -1, -1},
    {FieldId::Epg, "epg", Key::EpgCaption, FieldKind::ChoiceWithHexBox, kEpgSets, 0x0DE, 8, -1, -1, 16, "000000000000", '0', 8, -1, -1, -1},
    {FieldId::Luminosity, "luminosity", Key::LuminosityCaption, FieldKind::ChoiceWithHexBox, kLuminosity, 0x403, 1, -1, -1, 2, "83", '8', 4, -1, -1, -1},
    {FieldId::ColourSystem, "colour_system", Key::ColourSystemCaption, FieldKind::ChoiceWithHexBox, kColourSystems, 0x406, 1, -1, -1, 2, "00", '0', 2, -1, -1, -1},
    {FieldId::StartupMode, "startup_mode", Key::StartupModeCaption, FieldKind::ChoiceWithHexBox, kStartupModes, 0x418, 1, -1, -1, 2, "00", '0', 2, -1, -1, -1},
    {FieldId::Diseqc, "diseqc", Key::DiseqcCaption, FieldKind::ChoiceWithHexBox, kDiseqc, 0x733, 2, -1, -1, 4, "0000", '0', 2, -1, -1, -1},
    {FieldId::CountryCode, "country_code", Key::CountryCodeCaption, FieldKind::DigitsWithHex, {}, 0x7D0, 2, -1, -1, 0, "00", '0', 0, -1, -1, -1},
    {FieldId::SerialNumber, "serial_number", Key::SerialNumberCaption, FieldKind::DigitsWithHex, {}, 0x7D2, 12, -1, -1, 12, "000000000000", '0', 0, -1, -1, -1},
};

// The nine fields of a satellite block, addresses as offsets from the block's base. The name's
// width, key prefix and default differ between the two blocks (kSatellites).
inline constexpr FieldDef kSatelliteFields[] = {
    {FieldId::Sat1Name, "name", Key::SatelliteNameCaption, FieldKind::SatelliteName, kSatelliteNames, 0, 0, -1, -1, 0, "", '\0', 0, -1, -1, -1},
    {FieldId::Sat1Band, "band", Key::BandCaption, FieldKind::Choice, kBands, 22, 1, -1, -1, 0, "", '0', 2, -1, -1, -1},
    {FieldId::Sat1Antenna, "antenna", Key::AntennaNumberCaption, FieldKind::Choice, kAntennas, 23, 1, -1, -1, 0, "", '0', 2, -1, -1, -1},
    {FieldId::Sat1Frequency, "frequency", Key::SummaryFrequencyCaption, FieldKind::Number, {}, 26, 2, -1, -1, 5, "11970", '0', 0, -1, 9000, 13000},
    {FieldId::Sat1SymbolRate, "symbol_rate", Key::SymbolRateCaption, FieldKind::Choice, kSymbolRates, 28, 1, -1, -1, 0, "", '0', 2, -1, -1, -1},
    {FieldId::Sat1Fec, "fec", Key::FecCaption, FieldKind::Choice, kFecs, 29, 1, -1, -1, 0, "", '0', 6, -1, -1, -1},
    {FieldId::Sat1Polarity, "polarity", Key::SummaryPolarityCaption, FieldKind::Choice, kPolarities, 30, 1, -1, -1, 0, "", '0', 2, -1, -1, -1},
    {FieldId::Sat1Tone22k, "tone22k", Key::Tone22kHeading, FieldKind::Choice, kTones, 31, 1, -1, -1, 0, "", '0', 2, -1, -1, -1},
    {FieldId::Sat1Lnb, "lnb", Key::LnbFrequencyCaption, FieldKind::Number, {}, 35, 2, -1, -1, 5, "10600", '0', 0, -1, 9000, 13000},
};

struct SatelliteBlock {
  std::string_view key_prefix;  // "sat1." or "sat2."
  Key caption;                  // group caption
  int base;
  int name_width;
  std::string_view default_name;
};
inline constexpr SatelliteBlock kSatellites[] = {
    {"sat1.", Key::Satellite1Caption, 0x00B, 21, "ASTRA"},
    {"sat2.", Key::Satellite2Caption, 0x030, 22, "OTROS"},
};

}  // namespace eeprom_map

}  // namespace tevarro
