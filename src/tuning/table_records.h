// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The binary records of the channel ("TCS") and transponder ("TPT") tables and their texts.
// Every number in a record is big-endian. The tables hold texts rather than numbers because
// several fields carry more than a number (hexadecimal fall-backs, satellite names); the grids
// show exactly these texts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/catalogue_keys.h"

namespace tevarro {

inline constexpr std::size_t kChannelRecordSize = 30;
inline constexpr std::size_t kTransponderRecordSize = 12;
inline constexpr std::size_t kTableHeaderSize = 68;
inline constexpr std::size_t kLeadInSize = 32;
inline constexpr std::uint64_t kSectionSize = 0x10000;
inline constexpr std::string_view kChannelSignature = "TCS";
inline constexpr std::string_view kTransponderSignature = "TPT";
// What the rebuild zeroes of a table that is no longer the current one.
inline constexpr std::size_t kStaleChannelTableBytes = 60075;
inline constexpr std::size_t kStaleTransponderTableBytes = 1551;

inline constexpr int kFieldCount = 10;

// Columns of a channel row (after the slot-number column).
enum ChannelField { kName, kChannelTrsp, kSid, kVpid, kApid, kVecm, kAecm, kPcr, kSta, kChannelSat };
// Columns of a transponder row.
enum TransponderField { kFrec, kTransponderTrsp, kNet, kFec, kPol, kSr, kTone22k, kCan, kBanda, kTransponderSat };

// StatusByte bits of a channel.
inline constexpr std::uint8_t kStatusParental = 0x01;
inline constexpr std::uint8_t kStatusFavourite = 0x02;
inline constexpr std::uint8_t kStatusActive = 0x04;
inline constexpr std::uint8_t kStatusUnknown = 0x08;

// Transponder flag bits (bits 4-7 are written as 0).
inline constexpr std::uint8_t kFlagTone22k = 0x01;
inline constexpr std::uint8_t kFlagHorizontal = 0x02;
inline constexpr std::uint8_t kFlagCBand = 0x04;
inline constexpr std::uint8_t kFlagSatelliteB = 0x08;

using RowFields = std::array<std::string, kFieldCount>;

constexpr std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}
inline constexpr std::uint32_t kRowWhite = Rgb(255, 255, 255);
inline constexpr std::uint32_t kRowRadio = Rgb(191, 208, 245);    // no video, an audio PID
inline constexpr std::uint32_t kRowNoPids = Rgb(191, 245, 192);   // neither video nor audio
inline constexpr std::uint32_t kRowService = Rgb(245, 226, 175);  // anything else

// One slot of a table: its ten texts and, for channels, the colour its row is painted in.
struct TableRow {
  RowFields fields;
  std::uint32_t colour = kRowWhite;
  bool operator==(const TableRow&) const = default;
};

// The encryption systems a channel's StatusByte can name (upper four bits). Entry 0 is the
// catalogue's "No cambiar"; the names of the others are fixed.
struct EncryptionChoice {
  std::string_view name;
  std::optional<Key> catalogue_key;  // none: the name is fixed
  std::uint8_t code;
};
inline constexpr std::array<EncryptionChoice, 6> kEncryptionChoices = {{
    {"No cambiar", Key::EncryptionNoChange, 0},
    {"Seca", {}, 2},
    {"Nagravision", {}, 4},
    {"Betacrypt", {}, 6},
    {"Irdeto", {}, 8},
    {"Viaccess", {}, 10},
}};
// The list position of an EncryptionCode: 0 ("No cambiar") for a code without a name.
int EncryptionChoiceOf(int code);

inline constexpr std::array<std::string_view, 6> kFecNames = {"1/2", "2/3", "3/4", "5/6", "7/8", "8/9"};

// What the conversions of a transponder record need from the configuration.
struct FieldContext {
  const std::array<std::int32_t, 16>& symbol_rates;
  const std::string& satellite_a;
  const std::string& satellite_b;
  char decimal_separator = '.';
};

// Reads a decimal integer (optional sign, digits only); empty when the text is not one.
std::optional<std::int64_t> ParseDecimal(std::string_view text);
// Reads a floating-point number written with decimal_separator.
std::optional<double> ParseFloatText(std::string_view text, char decimal_separator);
// General floating-point text: up to 15 significant digits, no trailing zeros.
std::string GeneralFloatText(double value, char decimal_separator);

// FREC: the tuner frequency in Hz shown in kHz, and the text back to Hz (ties to even).
std::string FrecText(std::uint32_t hz, char decimal_separator);
std::optional<std::uint32_t> FrecValue(std::string_view text, char decimal_separator);

// SR: the rate the index stands for in decimal, or the index in two hex digits.
std::string SymbolRateText(std::uint8_t index, const std::array<std::int32_t, 16>& rates);
// The byte SR text writes; empty for a decimal rate the table does not hold (the byte keeps its value).
std::optional<std::uint8_t> SymbolRateByte(std::string_view text, const std::array<std::int32_t, 16>& rates);

std::string FecText(std::uint8_t code);
std::uint8_t FecByte(std::string_view text);

// A channel record's fields (SAT is left empty: it comes from the transponder).
RowFields ReadChannelFields(const std::uint8_t* record);
// Writes the fields over record; a number that does not convert leaves its bytes as they were.
void WriteChannelFields(const RowFields& fields, std::uint8_t* record);
RowFields ReadTransponderFields(const std::uint8_t* record, const FieldContext& context);
// Same rule for numbers; an SR rate the table does not hold keeps byte 9.
void WriteTransponderFields(const RowFields& fields, std::uint8_t* record, const FieldContext& context);

// The colour of a channel row from its VPID and APID texts.
std::uint32_t ChannelRowColour(std::string_view vpid, std::string_view apid);

// What an empty slot holds.
RowFields EmptyChannelFields(const std::string& satellite_a);
RowFields EmptyTransponderFields(const std::array<std::int32_t, 16>& rates, const std::string& satellite_a);

// Two upper-case hex digits of the low byte of value.
std::string ByteHex(std::int64_t value);

}  // namespace tevarro
