// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "shell/message_catalogue.h"
#include "shell/progress_rate.h"

namespace tevarro {
namespace {

// Points of a long transfer as the status computation sees them (no wall time): the time left
// follows the rate kept so far and is not 0 while any byte is left, however near the end.
TEST(ProgressRate, TimeLeftFollowsTheRunningRateAndStaysAboveZeroUntilTheEnd) {
  struct Point {
    std::uint64_t done, total, elapsed_ms;
    std::optional<std::int64_t> seconds_left;
  };
  const Point points[] = {
      {0, 0x100000, 0, std::nullopt},       // nothing known yet
      {0, 0x100000, 500, std::nullopt},     // time passed, nothing done: no rate to go by
      {0x40000, 0x100000, 2000, 6},         // a quarter: the rest at the same rate
      {0x80000, 0x100000, 4000, 4},
      {0xFFF00, 0x100000, 10000, 1},        // the last block, a hundredth of a second away
      {0xFFFFF, 0x100000, 10000, 1},        // one byte left
      {0x100000, 0x100000, 10000, 0},       // done
      {0x100100, 0x100000, 10000, 0},       // a last block past the count
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.done);
    const ProgressEstimate e = EstimateProgress(p.done, p.total, p.elapsed_ms);
    EXPECT_EQ(e.seconds_left, p.seconds_left);
    EXPECT_EQ(e.bytes_per_second.has_value(), p.elapsed_ms != 0);
  }
}

// One unit on every page, KB/s of 1024 bytes, with the decimal separator of the language.
TEST(ProgressRate, SpeedIsInKilobytesWithTheLanguagesSeparator) {
  MessageCatalogue english;
  english.SetLocale("en");
  struct Case {
    double bytes_per_second;
    const char* spanish;
    const char* english;
  };
  const Case cases[] = {
      {0, "0,00 KB/s", "0.00 KB/s"},
      {16, "0,02 KB/s", "0.02 KB/s"},
      {1024, "1,00 KB/s", "1.00 KB/s"},
      {10239.9, "10,00 KB/s", "10.00 KB/s"},  // rounded, never "9,100"
      {372172.8, "363,45 KB/s", "363.45 KB/s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Render(SpeedText(c.bytes_per_second), nullptr), c.spanish);
    EXPECT_EQ(Render(SpeedText(c.bytes_per_second), english), c.english);
  }
  EXPECT_EQ(Render(SecondsLeftText(12), nullptr), "12 seg");
  EXPECT_EQ(Render(SecondsLeftText(12), english), "12 s");
}

}  // namespace
}  // namespace tevarro
