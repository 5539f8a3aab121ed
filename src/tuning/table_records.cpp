// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/table_records.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "shell/hex.h"
#include "shell/text_encoding.h"

namespace tevarro {

namespace {

// Turns the raw bytes of channel and transponder records into the texts of a table row and back,
// with the parsing, rounding and colour rules this needs. The Read functions build fresh RowFields
// from fixed offsets. The Write functions go over an existing record, so a number that fails to
// parse can leave its old bytes in place. Nothing here keeps state: symbol rates, satellite names
// and the decimal separator come in as arguments.
std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
void PutBe16(std::uint8_t* p, std::uint64_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void PutBe32(std::uint8_t* p, std::uint64_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// A decimal field: the text's value in width bytes, or the bytes as they were.
void PutDecimal(std::uint8_t* p, int width, std::string_view text) {
  auto v = ParseDecimal(text);
  if (!v) return;
  // A negative value wraps and the upper bits are cut: "-1" fills two bytes with FF FF, and "300"
  // in one byte becomes 44.
  auto u = static_cast<std::uint64_t>(*v);
  if (width == 1) p[0] = static_cast<std::uint8_t>(u);
  else PutBe16(p, u);
}

}  // namespace

int EncryptionChoiceOf(int code) {
  // Starts at 1 because entry 0 is also the answer for an unknown code: code 8 gives 4, code 3
  // gives 0.
  for (std::size_t i = 1; i < kEncryptionChoices.size(); ++i)
    if (kEncryptionChoices[i].code == code) return static_cast<int>(i);
  return 0;
}

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Catches an empty text and a lone sign.
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    // Tested before multiplying, so value cannot overflow: after 922337203685477580 a 7 still fits
    // and an 8 is refused.
    if (value > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::optional<double> ParseFloatText(std::string_view text, char decimal_separator) {
  std::string s(text);
  if (decimal_separator != '.') {
    // Only one character may mean the decimal point: with a comma as separator "1,5" is 1.5 and
    // "1.5" is refused.
    if (s.find('.') != std::string::npos) return std::nullopt;
    for (char& c : s)
      if (c == decimal_separator) c = '.';
  }
  std::size_t start = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    start = 1;
  }
  // from_chars takes no leading plus, hence the sign handling above, but it does take a minus, so
  // "+-5" has to be refused here.
  if (start == s.size() || s[start] == '+' || s[start] == '-') return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), v);
  // The end test refuses trailing text such as the second comma of "1,2,3"; from_chars also reads
  // "inf" and "nan", which isfinite refuses.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

std::string GeneralFloatText(double value, char decimal_separator) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s(buf);
  if (decimal_separator != '.')
    for (char& c : s)
      if (c == '.') c = decimal_separator;
  return s;
}

std::string FrecText(std::uint32_t hz, char decimal_separator) {
  // Fifteen digits hold any 32-bit Hz value exactly: 1234567 becomes "1234.567".
  return GeneralFloatText(static_cast<double>(hz) / 1000.0, decimal_separator);
}

std::optional<std::uint32_t> FrecValue(std::string_view text, char decimal_separator) {
  auto v = ParseFloatText(text, decimal_separator);
  if (!v) return std::nullopt;
  // nearbyint rounds ties to even in the default rounding mode.
  double hz = std::nearbyint(*v * 1000.0);
  // The bound keeps the cast to int64 defined. After it only the low 32 bits survive, so "-0.001"
  // gives 4294967295.
  if (!(std::fabs(hz) < 9.0e18)) return std::nullopt;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(hz)));
}

std::string ByteHex(std::int64_t value) { return IntToHex(static_cast<std::uint64_t>(value) & 0xFF, 2); }

std::string SymbolRateText(std::uint8_t index, const std::array<std::int32_t, 16>& rates) {
  if (index < 16 && rates[index] != 0) return std::to_string(rates[index]);
  return ByteHex(index);
}

std::optional<std::uint8_t> SymbolRateByte(std::string_view text, const std::array<std::int32_t, 16>& rates) {
  // Decimal is tried first, so "12" is looked up as a rate and never read as hex, while "0A" goes
  // on to the hex branch. If a rate occurs twice, the lower index wins.
  if (auto rate = ParseDecimal(text)) {
    for (std::size_t i = 0; i < rates.size(); ++i)
      if (rates[i] == *rate) return static_cast<std::uint8_t>(i);
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(HexToInt64(text) & 0xFF);
}

std::string FecText(std::uint8_t code) {
  if (code < kFecNames.size()) return std::string(kFecNames[code]);
  return ByteHex(code);
}

std::uint8_t FecByte(std::string_view text) {
  // The names are three characters long, so two characters can only be the hex form: "06" gives 6.
  if (text.size() == 2) return static_cast<std::uint8_t>(HexToInt64(text) & 0xFF);
  // The last name is not compared, since "8/9" shares the result 5 with every unmatched text.
  for (std::size_t i = 0; i + 1 < kFecNames.size(); ++i)
    if (text == kFecNames[i]) return static_cast<std::uint8_t>(i);
  return 5;
}

RowFields ReadChannelFields(const std::uint8_t* r) {
  RowFields f;
  // A name of the full 16 bytes has no terminating zero, so the length is bounded as well.
  std::size_t n = 0;
  while (n < 16 && r[n] != 0) ++n;
  f[kName] = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(r), n));
  f[kSta] = ByteHex(r[16]);
  f[kChannelTrsp] = std::to_string(r[17]);
  // Relies on kSid to kPcr following each other in the enum in record order: i = 5 puts bytes 28
  // and 29 into kPcr.
  for (int i = 0; i < 6; ++i) f[kSid + i] = std::to_string(Be16(r + 18 + 2 * i));
  return f;
}

void WriteChannelFields(const RowFields& f, std::uint8_t* r) {
  std::string name = Utf8ToCp1252(f[kName]);
  // Cut after the conversion, so the limit counts record bytes and not UTF-8 bytes.
  if (name.size() > 16) name.resize(16);
  std::memset(r, 0, 16);
  std::memcpy(r, name.data(), name.size());
  r[16] = static_cast<std::uint8_t>(HexToInt64(f[kSta]) & 0xFF);
  PutDecimal(r + 17, 1, f[kChannelTrsp]);
  for (int i = 0; i < 6; ++i) PutDecimal(r + 18 + 2 * i, 2, f[kSid + i]);
}

RowFields ReadTransponderFields(const std::uint8_t* r, const FieldContext& c) {
  RowFields f;
  f[kFrec] = FrecText(Be32(r), c.decimal_separator);
  f[kTransponderTrsp] = std::to_string(Be16(r + 4));
  f[kNet] = std::to_string(Be16(r + 6));
  f[kCan] = std::to_string(r[8]);
  f[kSr] = SymbolRateText(r[9], c.symbol_rates);
  f[kFec] = FecText(r[10]);
  std::uint8_t flags = r[11];
  f[kTone22k] = (flags & kFlagTone22k) ? "On" : "Off";
  f[kPol] = (flags & kFlagHorizontal) ? "H" : "V";
  f[kBanda] = (flags & kFlagCBand) ? "C" : "Ku";
  f[kTransponderSat] = (flags & kFlagSatelliteB) ? c.satellite_b : c.satellite_a;
  return f;
}

void WriteTransponderFields(const RowFields& f, std::uint8_t* r, const FieldContext& c) {
  if (auto hz = FrecValue(f[kFrec], c.decimal_separator)) PutBe32(r, *hz);
  PutDecimal(r + 4, 2, f[kTransponderTrsp]);
  PutDecimal(r + 6, 2, f[kNet]);
  PutDecimal(r + 8, 1, f[kCan]);
  if (auto sr = SymbolRateByte(f[kSr], c.symbol_rates)) r[9] = *sr;
  r[10] = FecByte(f[kFec]);
  // Built from zero, not merged with the old byte: a polarity text other than "H" is stored as
  // vertical.
  std::uint8_t flags = 0;
  if (f[kTone22k] == "On") flags |= kFlagTone22k;
  if (f[kPol] == "H") flags |= kFlagHorizontal;
  if (f[kBanda] == "C") flags |= kFlagCBand;
  if (f[kTransponderSat] == c.satellite_b) flags |= kFlagSatelliteB;
  r[11] = flags;
}

std::uint32_t ChannelRowColour(std::string_view vpid, std::string_view apid) {
  // An emptied row (no table loaded) paints white like an unused slot.
  auto value = [](std::string_view t) -> std::int64_t {
    if (t.empty()) return 0;
    auto v = ParseDecimal(t);
    // -1 equals neither 0 nor 65535, so an unreadable VPID always ends in kRowService.
    return v ? *v : -1;
  };
  std::int64_t v = value(vpid), a = value(apid);
  if (v == 65535 && a != 65535) return kRowRadio;
  if (v == 65535 && a == 65535) return kRowNoPids;
  if (v == 0 && a == 0) return kRowWhite;
  return kRowService;
}

RowFields EmptyChannelFields(const std::string& satellite_a) {
  RowFields f;
  for (int i = kChannelTrsp; i <= kSta; ++i) f[i] = "0";
  f[kChannelSat] = satellite_a;
  return f;
}

RowFields EmptyTransponderFields(const std::array<std::int32_t, 16>& rates, const std::string& satellite_a) {
  // Filled by position in the order of TransponderField; a change to that enum must be made here
  // too.
  return {"0", "0", "0", "1/2", "V", std::to_string(rates[0]), "Off", "0", "Ku", satellite_a};
}

}  // namespace tevarro
