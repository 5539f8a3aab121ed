// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "shell/hex.h"

namespace tevarro {
namespace {

TEST(HexToInt64, ReadsUpperCaseHexAndMarksEverythingElse) {
  struct Case {
    const char* text;
    std::int64_t value;
  } cases[] = {
      {"", 0},           {"0", 0},           {"7F", 127},         {"FF", 255},
      {"ff", -1},        {"1G", -1},         {" 7F", -1},         {"7FE00000", 0x7FE00000},
      {"00000000000000000000007F", 127},  // leading zeros never overflow
      {"7FFFFFFFFFFFFFFF", INT64_MAX},
      {"8000000000000000", -1},  // does not fit: reported like any text that is not a number
      {"FFFFFFFFFFFFFFFFF", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(HexToInt64(c.text), c.value) << '"' << c.text << '"';
}

TEST(AppendCommandChecksum, MatchesTheDecoderExamples) {
  EXPECT_EQ(AppendCommandChecksum("%EE?00010"), "%EE?00010F1");
  EXPECT_EQ(AppendCommandChecksum("%EE?7F010"), "%EE?7F01080");
  EXPECT_EQ(AppendCommandChecksum("%PR?"), "%PR?C2");
  EXPECT_EQ(AppendCommandChecksum("%"), "%FF");
  EXPECT_EQ(AppendCommandChecksum(""), "FF");
  std::string write_row0 = AppendCommandChecksum("%EE=00010" + std::string(32, 'F'));
  EXPECT_EQ(write_row0.substr(41), "F3");
  EXPECT_EQ(write_row0.size(), 43u);
}

TEST(AppendCommandChecksum, CoversEveryCharacterOfALongTerminalLine) {
  // A character beyond the 255th still changes the checksum.
  std::string base = "%" + std::string(299, 'A');
  std::string changed = base;
  changed[290] = 'B';
  EXPECT_NE(AppendCommandChecksum(base).substr(300), AppendCommandChecksum(changed).substr(300));
  // 299 copies of 'A' XOR to 'A' (odd count); complement of 0x41 is 0xBE.
  EXPECT_EQ(AppendCommandChecksum(base).substr(300), "BE");
}

TEST(AppendByteSum, SumsModulo65536) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(AppendByteSum("%DL=", abc, 3), "%DL=0126");
  EXPECT_EQ(AppendByteSum("", abc, 0), "0000");
  std::vector<std::uint8_t> big(300, 0xFF);  // 300 * 255 = 76500 = 0x12AD4
  EXPECT_EQ(AppendByteSum("", big.data(), big.size()), "2AD4");
}

TEST(FieldCheckPair, MatchesTheFieldExamples) {
  EXPECT_EQ(FieldCheckPair("455350"), "B946");
  EXPECT_EQ(FieldCheckPair("000C"), "F30C");
  EXPECT_EQ(FieldCheckPair("07D2"), "2AD5");
  EXPECT_EQ(FieldCheckPair("65736C"), "857A");
  // A trailing single digit is a one-digit pair; an invalid pair counts as FF.
  EXPECT_EQ(FieldCheckPair("12345"), IntToHex(255 - (0x12 ^ 0x34 ^ 0x5), 2) + IntToHex(0x12 ^ 0x34 ^ 0x5, 2));
  EXPECT_EQ(FieldCheckPair("12ZZ"), IntToHex(255 - (0x12 ^ 0xFF), 2) + IntToHex(0x12 ^ 0xFF, 2));
}

TEST(IntToHex, PadsAndWidens) {
  EXPECT_EQ(IntToHex(0x7F, 3), "07F");
  EXPECT_EQ(IntToHex(0, 2), "00");
  EXPECT_EQ(IntToHex(0x12345, 2), "12345");
}

}  // namespace
}  // namespace tevarro
