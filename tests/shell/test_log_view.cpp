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
  log.appended.Connect([&](const std::string&) { ++appended; });
  log.cleared.Connect([&] { ++cleared; });
  log.Append("%PR?C2");
  log.Append("$.PR\r");
  EXPECT_EQ(log.SaveText(), "%PR?C2\r\n$.PR\r\r\n");
  log.Clear();
  EXPECT_EQ(log.SaveText(), "");
  EXPECT_EQ(appended, 2);
  EXPECT_EQ(cleared, 1);
}

}  // namespace
}  // namespace tevarro
