// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/log_view.h"

#include <gtest/gtest.h>

namespace tevarro {
namespace {

TEST(LogLineTextTest, ShowsWireBytesAndCatalogueTextsAlike) {
  struct Case {
    std::string line, shown;
  };
  const Case cases[] = {
      {"$.PR\r", "$.PR"},
      {"\r$.EE\r", "$.EE"},            // the lone carriage return that prefixed a line
      {"¡ No hay respuesta", "¡ No hay respuesta"},  // catalogue text, already UTF-8
      {"\xA1 x", "¡ x"},               // a Windows-1252 byte from the wire
      {"\xE2\x82", "â‚"},              // a cut UTF-8 sequence is not UTF-8
      {"\xE2\x82\xAC", "€"},
      {"\n$.EE\r", "$.EE"},  // the line feed of a peer that ends its lines with CR LF
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LogLineText(c.line), c.shown);
}

// A peer decides the bytes it sends: none of them may drive the terminal that shows them or
// start a line of the peer's own making.
TEST(LogLineTextTest, ControlCharactersFromThePeerAreShownEscaped) {
  struct Case {
    std::string line, shown;
  };
  const Case cases[] = {
      {"$.PR\x1B]0;owned\x07\r", "$.PR\\x1B]0;owned\\x07"},           // retitles an xterm
      {"\x1B[2J\x1B[H$.PR\r", "\\x1B[2J\\x1B[H$.PR"},                  // clears the screen
      {std::string("$.P\0R\r", 6), "$.P\\x00R"},                       // NUL
      {"$?C0\r$.EE=00 written\r", "$?C0\\x0D$.EE=00 written"},         // a forged line over it
      {"$.PR\nforged line\r", "$.PR\\x0Aforged line"},
      {"col1\tcol2\r", "col1\tcol2"},                                  // a tab stays
      {"$.PR\x7F\x08\r", "$.PR\\x7F\\x08"},                            // DEL, backspace
      {"\xC2\x9B" "2J\r", "\\xC2\\x9B" "2J"},                           // the 8-bit CSI, in UTF-8
      {"a\xE2\x80\xA8" "b\xE2\x80\xAE" "c\r", "a\\xE2\\x80\\xA8" "b\\xE2\\x80\\xAE" "c"},  // line break, RLO
      {"\x9B" "2J \xA7\x9D\r", "\xE2\x80\xBA" "2J \xC2\xA7\\x9D"},  // Windows-1252: › is text, 9D undefined
  };
  for (const auto& c : cases) EXPECT_EQ(LogLineText(c.line), c.shown) << c.line;
}

TEST(LogViewTest, SavesEveryLineWithCarriageReturnAndLineFeed) {
  LogView log;
  int appended = 0, cleared = 0;
  log.appended.Connect([&](const LogEntry&) { ++appended; });
  log.cleared.Connect([&] { ++cleared; });
  log.Append("%PR?C2");
  log.Append("$.PR\r");
  EXPECT_EQ(log.SaveText(), "%PR?C2\r\n$.PR\r\r\n");
  log.Clear();
  EXPECT_EQ(log.SaveText(), "");
  EXPECT_EQ(appended, 2);
  EXPECT_EQ(cleared, 1);
}

TEST(LogViewTest, ASavedLogKeepsTheBytesAsTheyCame) {
  LogView log;
  log.Append("$.PR\x1B[2J\r");
  EXPECT_EQ(log.Line(0), "$.PR\x1B[2J\r");
  EXPECT_EQ(log.SaveText(), "$.PR\x1B[2J\r\r\n");
}

TEST(LogViewTest, LinesKnowTheirDirectionAndTimeAndTheSavedFormIsPlainUnlessAsked) {
  LogView log;
  std::int64_t now = 3600000 + 2 * 60000 + 3 * 1000 + 45;  // 01:02:03.045
  log.SetTimeSource([&] { return now++; });
  log.Append("%PR?C2", LogLineKind::Sent);
  log.Append("$.PR\r");                        // a reply ends in a carriage return
  log.Append("¡ No hay respuesta del decodificador en ese puerto serie !");
  ASSERT_EQ(log.Info().size(), 3u);
  EXPECT_EQ(log.Info()[0].kind, LogLineKind::Sent);
  EXPECT_EQ(log.Info()[1].kind, LogLineKind::Received);
  EXPECT_EQ(log.Info()[2].kind, LogLineKind::Note);
  EXPECT_EQ(log.SaveText(), "%PR?C2\r\n$.PR\r\r\n¡ No hay respuesta del decodificador en ese puerto serie !\r\n");
  EXPECT_EQ(log.SaveText({true, false}), "> %PR?C2\r\n< $.PR\r\r\n  ¡ No hay respuesta del decodificador en ese puerto serie !\r\n");
  EXPECT_EQ(log.SaveText({true, true}).substr(0, 23), "01:02:03.045 > %PR?C2\r\n");
  // Without a clock no time is written, even when asked.
  LogView plain;
  plain.Append("x", LogLineKind::Sent);
  EXPECT_EQ(plain.SaveText({false, true}), "x\r\n");
  log.Clear();
  EXPECT_TRUE(log.Info().empty());
}

TEST(LogViewTest, HexAndTimeTexts) {
  EXPECT_EQ(HexBytesText("%PR\r"), "25 50 52 0D");
  EXPECT_EQ(HexBytesText(std::string("\x00\xFF", 2)), "00 FF");
  EXPECT_EQ(HexBytesText(""), "");
  EXPECT_EQ(TimeOfDayText(0), "00:00:00.000");
  EXPECT_EQ(TimeOfDayText(86399999), "23:59:59.999");
}

}  // namespace
}  // namespace tevarro
