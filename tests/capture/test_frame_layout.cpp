// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>

#include "capture/frame_layout.h"

namespace tevarro {
namespace {

// One pixel with the byte offsets, counted from the start of the frame, of its luma sample and of
// the two chroma samples it shares with its neighbours.
struct WorkedOffset {
  int x, y;
  std::size_t luma, cb, cr;
};

TEST(FrameLayout, WorkedOffsetsFor720) {
  // Luma goes 32 bytes per row within a tile of 32 rows, so (32, 16) is at 1024 + 16 * 32 = 1536.
  // The last tile of a 720 row is half filled, and row 32 starts in its other half: 22528 + 16 =
  // 22544.
  const WorkedOffset table[] = {
      {0, 0, 0, 414720, 414724},      {1, 0, 1, 414720, 414724},     {2, 0, 2, 414721, 414725},
      {8, 0, 8, 414728, 414732},      {16, 0, 16, 414736, 414740},   {32, 0, 1024, 414976, 414980},
      {0, 1, 32, 414720, 414724},     {0, 2, 64, 414752, 414756},    {704, 0, 22528, 425984, 425988},
      {0, 32, 22544, 426000, 426004}, {32, 16, 1536, 415488, 415492},
  };
  for (const auto& t : table) {
    SCOPED_TRACE(testing::Message() << "pixel (" << t.x << ", " << t.y << ")");
    EXPECT_EQ(LumaOffset(720, t.x, t.y), t.luma);
    EXPECT_EQ(CbOffset(720, t.x, t.y), t.cb);
    EXPECT_EQ(CrOffset(720, t.x, t.y), t.cr);
  }
}

TEST(FrameLayout, HighestByteOfEachWidthFitsTheFrameRead) {
  // Sample counts alone do not give these. At 352, 414720 + 352 * 288 - 1 is indeed 516095, but at
  // 720 the same sum gives 622079, 256 bytes short of the real end.
  const std::pair<int, std::size_t> highest[] = {
      {352, 516095}, {528, 567039}, {544, 571391}, {704, 617471}, {720, 622335}};
  for (auto [width, last] : highest) {
    SCOPED_TRACE(width);
    EXPECT_EQ(FrameBytesNeeded(width), last + 1);
    EXPECT_EQ(FrameLayout(width).bytes_needed(), last + 1);
    EXPECT_LE(last + 1, kFrameReadLength);
  }
}

TEST(FrameLayout, NarrowLumaEndsWellBeforeChroma) {
  std::size_t highest_luma = 0;
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < 352; ++x) highest_luma = std::max(highest_luma, LumaOffset(352, x, y));
  EXPECT_EQ(highest_luma, 202751u);
}

// The decoder walks runs of 16 pixels from one stored offset each; every pixel the runs imply
// must be where the layout puts it, and no two samples may share a byte.
TEST(FrameLayout, RunsMatchThePerPixelLayoutForEveryWidth) {
  for (int width : kCaptureWidths) {
    SCOPED_TRACE(width);
    FrameLayout layout(width);
    ASSERT_EQ(layout.runs_per_row() * FrameLayout::kRunPixels, width);
    std::set<std::size_t> used;
    int mismatches = 0;
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < width; ++x) {
        const int run = x / 16, i = x % 16, pair = i / 2;
        const std::size_t luma = layout.LumaRun(y, run) + i;
        // Four Cb bytes alternate with four Cr bytes. For x = 27, i is 11 and pair 5, so the
        // offset within the run is 8 + 1 = 9.
        const std::size_t cb = layout.ChromaRun(y, run) + (pair / 4) * 8 + pair % 4;
        if (luma != LumaOffset(width, x, y) || cb != CbOffset(width, x, y)) ++mismatches;
        used.insert(luma);
        if (x % 2 == 0 && y % 2 == 0) {
          used.insert(cb);
          used.insert(cb + 4);
        }
      }
    EXPECT_EQ(mismatches, 0);
    // A set drops duplicates, so two samples sharing a byte would make it smaller than the 1.5
    // samples per pixel expected.
    EXPECT_EQ(used.size(), static_cast<std::size_t>(width) * kFrameHeight * 3 / 2);
    EXPECT_LT(*used.rbegin(), layout.bytes_needed());
    // The set is sorted and luma fills its first width * height entries, so the next entry is the
    // lowest chroma byte.
    EXPECT_GE(*std::next(used.begin(), width * kFrameHeight), kChromaStart);  // chroma from block 405
  }
}

}  // namespace
}  // namespace tevarro
