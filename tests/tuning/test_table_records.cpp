// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "table_fixtures.h"
#include "tuning/table_records.h"

namespace tevarro::testing {
namespace {

// Checks how raw table records turn into the text fields of a row and back: first single values
// such as symbol rate, FEC, names and frequency, then whole 30-byte channel and 12-byte
// transponder records, and last the row colours. The tests share no state; each builds its own
// rates or record. Where bytes are written, the output buffer often starts with telling contents,
// so that a stored byte can be told from one left alone.
struct SrCase {
  std::uint8_t byte;
  std::int32_t rate_at_3;
  const char* text;
};

TEST(TableRecords, SymbolRateReadsTheRateOrTheIndexInHex) {
  // Index 3 shows its rate, but with a rate of 0 it shows itself as "03". 0x10 is 16, one past the
  // last of the 16 entries, so it can only be shown in hex.
  const SrCase cases[] = {{3, 27500, "27500"}, {0x10, 27500, "10"}, {3, 0, "03"}, {0xFF, 27500, "FF"}};
  for (const auto& c : cases) {
    std::array<std::int32_t, 16> rates{};
    rates[3] = c.rate_at_3;
    EXPECT_EQ(SymbolRateText(c.byte, rates), c.text) << int(c.byte);
  }
}

TEST(TableRecords, SymbolRateWritesTheFirstMatchingIndexOrKeepsTheByte) {
  std::array<std::int32_t, 16> rates{};
  rates[2] = 27500;
  rates[5] = 27500;
  EXPECT_EQ(SymbolRateByte("27500", rates), 2);
  EXPECT_EQ(SymbolRateByte("12345", rates), std::nullopt);  // the record keeps its byte 9
  // No rate reads "1A", so the text is taken as a hex index, even one beyond the table.
  EXPECT_EQ(SymbolRateByte("1A", rates), 0x1A);
}

TEST(TableRecords, FecCodesAndTexts) {
  EXPECT_EQ(FecText(0), "1/2");
  EXPECT_EQ(FecText(5), "8/9");
  EXPECT_EQ(FecText(7), "07");
  EXPECT_EQ(FecByte("07"), 7);
  EXPECT_EQ(FecByte("7/8"), 4);
  EXPECT_EQ(FecByte("8/9"), 5);
  // Unknown text is not refused: it gives 5, the same code as "8/9".
  EXPECT_EQ(FecByte("anything"), 5);
}

TEST(TableRecords, SixteenCharacterNameHasNoTerminatorEitherWay) {
  std::uint8_t record[30] = {};
  std::memcpy(record, "ABCDEFGHIJKLMNOP", 16);
  // With no zero between them, a reader that ran on past 16 characters would take 0x45 into the
  // name as "E".
  record[16] = 0x45;  // STA follows the name directly
  auto fields = ReadChannelFields(record);
  EXPECT_EQ(fields[kName], "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(fields[kSta], "45");

  std::uint8_t out[30];
  std::memset(out, 0xEE, sizeof out);
  fields[kName] = "ABCDEFGHIJKLMNOPQRS";  // longer text: only the first 16 characters are stored
  WriteChannelFields(fields, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 16), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(out[16], 0x45);
}

TEST(TableRecords, NamesAreWindows1252Bytes) {
  std::uint8_t record[30] = {};
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // \xF1 escape.
  std::memcpy(record, "Espa\xF1" "a", 6);
  auto fields = ReadChannelFields(record);
  EXPECT_EQ(fields[kName], "España");
  std::uint8_t out[30] = {};
  WriteChannelFields(fields, out);
  EXPECT_EQ(std::memcmp(out, "Espa\xF1" "a\0", 7), 0);
}

TEST(TableRecords, ChannelRoundTripAndUnconvertibleNumbersKeepTheirBytes) {
  std::uint8_t record[30] = {};
  std::memcpy(record, "Canal", 5);
  record[16] = 0xA5;
  record[17] = 7;
  for (int i = 18; i < 30; ++i) record[i] = static_cast<std::uint8_t>(i);
  auto fields = ReadChannelFields(record);
  // Numbers are stored high byte first: bytes 18 and 19 give 18 * 256 + 19 = 4627.
  EXPECT_EQ(fields[kSid], std::to_string(18 * 256 + 19));
  std::uint8_t out[30];
  // Starting from a copy of the record shows that a field that does not convert leaves its two
  // bytes as they were.
  std::memcpy(out, record, 30);
  fields[kVpid] = "not a number";
  fields[kApid] = "70000";  // low 16 bits
  WriteChannelFields(fields, out);
  EXPECT_EQ(out[20], record[20]);
  EXPECT_EQ(out[21], record[21]);
  EXPECT_EQ(out[22] * 256 + out[23], 70000 & 0xFFFF);
  EXPECT_EQ(out[17], 7);
}

TEST(TableRecords, FrecUsesTheDecimalSeparatorAndRoundsTiesToEven) {
  // The value is in Hz and the text in kHz, so 500 Hz becomes ",5" and a zero fraction drops the
  // separator too.
  EXPECT_EQ(FrecText(1950000000u, ','), "1950000");
  EXPECT_EQ(FrecText(1950000500u, ','), "1950000,5");
  EXPECT_EQ(FrecText(1234567u, '.'), "1234.567");
  EXPECT_EQ(FrecValue("1950000,5", ','), 1950000500u);
  EXPECT_EQ(FrecValue("1950000.5", ','), std::nullopt);
  EXPECT_EQ(FrecValue("0.0005", '.'), 0u);     // 0.5 Hz: tie to the even 0
  EXPECT_EQ(FrecValue("0.0015", '.'), 2u);     // 1.5 Hz: tie to the even 2
  EXPECT_EQ(FrecValue("4294967.296", '.'), 0u);  // low 32 bits
  EXPECT_EQ(FrecValue("", '.'), std::nullopt);
}

TEST(TableRecords, TransponderRecordRoundTrip) {
  std::array<std::int32_t, 16> rates{27500, 22000};
  std::string a = "Astra", b = "Hispasat";
  FieldContext context{rates, a, b, ','};
  // 0x743AA380 is 1950000000 Hz and 0x03E9 is 1001; the rate byte 1 picks the second entry, 22000.
  const std::uint8_t record[12] = {0x74, 0x3A, 0xA3, 0x80, 0x03, 0xE9, 0x00, 0x01, 12, 1, 2, 0x0B};
  auto f = ReadTransponderFields(record, context);
  EXPECT_EQ(f[kFrec], "1950000");
  EXPECT_EQ(f[kTransponderTrsp], "1001");
  EXPECT_EQ(f[kNet], "1");
  EXPECT_EQ(f[kCan], "12");
  EXPECT_EQ(f[kSr], "22000");
  EXPECT_EQ(f[kFec], "3/4");
  EXPECT_EQ(f[kTone22k], "On");
  EXPECT_EQ(f[kPol], "H");
  EXPECT_EQ(f[kBanda], "Ku");
  EXPECT_EQ(f[kTransponderSat], "Hispasat");
  std::uint8_t out[12] = {};
  out[11] = 0xF0;  // bits 4-7 are written as 0
  WriteTransponderFields(f, out, context);
  EXPECT_EQ(std::memcmp(out, record, 12), 0);
}

TEST(TableRecords, BothSatelliteNamesEqualWriteSatelliteB) {
  std::array<std::int32_t, 16> rates{};
  std::string same = "Astra";
  FieldContext context{rates, same, same, '.'};
  RowFields f = EmptyTransponderFields(rates, same);
  std::uint8_t out[12] = {};
  // With equal names the text cannot tell A from B, and the flag for B is set.
  WriteTransponderFields(f, out, context);
  EXPECT_EQ(out[11] & kFlagSatelliteB, kFlagSatelliteB);
}

TEST(TableRecords, RowColours) {
  EXPECT_EQ(ChannelRowColour("65535", "100"), Rgb(191, 208, 245));
  EXPECT_EQ(ChannelRowColour("65535", "65535"), Rgb(191, 245, 192));
  EXPECT_EQ(ChannelRowColour("0", "0"), Rgb(255, 255, 255));
  EXPECT_EQ(ChannelRowColour("160", "80"), Rgb(245, 226, 175));
  // One non-zero value is enough for the colour; the row is white when both are 0.
  EXPECT_EQ(ChannelRowColour("0", "80"), Rgb(245, 226, 175));
}

}  // namespace
}  // namespace tevarro::testing
