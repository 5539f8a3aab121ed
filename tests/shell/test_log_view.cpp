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
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LogLineText(c.line), c.shown);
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
