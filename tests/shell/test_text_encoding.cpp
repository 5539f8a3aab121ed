// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "shell/text_encoding.h"

namespace tevarro {
namespace {

TEST(TextEncoding, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(TextEncoding, KnownCharacters) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  };
  const Case cases[] = {
      {"\xF1", "ñ"},        {"Pesta\xF1" "aActiva", "PestañaActiva"},
      {"\x80", "€"},        {"\x9F", "Ÿ"},
      {"\x8A", "Š"},        {"\x81", "\xC2\x81"},  // undefined in the code page: C1 control
      {"Sat\xE9lite", "Satélite"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(TextEncoding, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("a\xE2\x82\xAC" "b"), "a\x80" "b");  // the euro sign is in the code page
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");                // a CJK character is not
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");            // nor an emoji
  EXPECT_EQ(Utf8ToCp1252("x\xC3"), "x?");                      // cut-off sequence
  EXPECT_EQ(Utf8ToCp1252("\xFF\xFE" "A"), "??A");              // bytes that never start UTF-8
  EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");                   // over-long form
  EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "???");              // surrogate
}

}  // namespace
}  // namespace tevarro
