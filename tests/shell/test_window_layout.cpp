// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <numeric>

#include "shell/window_layout.h"

namespace tevarro {
namespace {

TEST(ResizeAccepted, MinimumHoldsOnlyWhileVisible) {
  EXPECT_FALSE(ResizeAccepted(true, 755, 600));
  EXPECT_FALSE(ResizeAccepted(true, 800, 569));
  EXPECT_TRUE(ResizeAccepted(true, 756, 570));
  // At start-up the settings may give 736 x 657.
  EXPECT_TRUE(ResizeAccepted(false, 736, 657));
}

TEST(NearestEven, HalvesGoToEven) {
  EXPECT_EQ(NearestEven(2.5), 2);
  EXPECT_EQ(NearestEven(3.5), 4);
  EXPECT_EQ(NearestEven(3.49), 3);
  EXPECT_EQ(NearestEven(-2.5), -2);
}

TEST(GridColumns, FillTheGridWidthLessTheFrame) {
  // The reference layout: a hex grid 609 wide gives 33-pixel cells; the last column takes the rest.
  auto hex = HexGridColumnWidths(609);
  EXPECT_EQ(hex[0], 33);
  EXPECT_EQ(hex[15], 33);
  EXPECT_EQ(hex[16], 609 - 16 * 33 - 26);
  for (int w : {600, 748, 1024, 1920}) {
    auto ch = ChannelGridColumnWidths(w);
    EXPECT_EQ(std::accumulate(ch.begin(), ch.end(), 0), w - 31) << w;
    auto tp = TransponderGridColumnWidths(w);
    EXPECT_EQ(std::accumulate(tp.begin(), tp.end(), 0), w - 31) << w;
  }
  auto ch = ChannelGridColumnWidths(888);
  EXPECT_EQ(ch[0], 44);   // 888 / 20.181818 = 44.0
  EXPECT_EQ(ch[1], 188);  // 888 / 4.723404 = 188.0
  EXPECT_EQ(ch[2], 68);   // 888 / 13.058823 = 68.0
  EXPECT_EQ(ch[9], 50);   // 888 / 17.76 = 50
}

}  // namespace
}  // namespace tevarro
