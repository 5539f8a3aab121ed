// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "capture/picture_display.h"
#include "capture/picture_scaling.h"
#include "sim/frame_encoder.h"

namespace tevarro {
namespace {

TEST(PictureDisplay, FormatFromTheSettings) {
  // Untouched settings must already mean 4:3. The later steps clear one switch before setting the
  // next, so only one is on at a time.
  Settings s;
  EXPECT_EQ(DisplayFormatOf(s), DisplayFormat::Standard4_3);
  s.Formato4_3 = false;
  s.Formato16_9 = true;
  EXPECT_EQ(DisplayFormatOf(s), DisplayFormat::Wide16_9);
  s.Formato16_9 = false;
  s.FormatoOriginal = true;
  EXPECT_EQ(DisplayFormatOf(s), DisplayFormat::Original);
  s.FormatoOriginal = false;  // none chosen: the default
  EXPECT_EQ(DisplayFormatOf(s), DisplayFormat::Standard4_3);
}

TEST(PictureDisplay, AreaSizesAndUnscaledPictureKeptAsIs) {
  for (int width : {352, 528, 720}) {
    const CapturedPicture pic = sim::DemoPicture(width);
    struct Case {
      DisplayFormat format;
      // Expected width of the area; the height is 576 in every format.
      int w;
    } cases[] = {{DisplayFormat::Wide16_9, 1024}, {DisplayFormat::Standard4_3, 720}, {DisplayFormat::Original, width}};
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << width << " shown " << c.w);
      EXPECT_EQ(DisplayAreaSize(c.format, width), (DisplaySize{c.w, 576}));
      const CapturedPicture shown = DisplayPicture(pic, c.format);
      EXPECT_EQ(shown.width, c.w);
      EXPECT_EQ(shown.height, 576);
      // Where the area is as wide as the capture, as with 720 in 4:3, the result must be identical
      // to the last byte, so no resampling may creep in.
      if (c.w == width) {
        EXPECT_EQ(shown, pic);
      }
    }
  }
}

// Stretching keeps flat areas exactly flat, and each bar's colour at the bar's middle.
TEST(PictureScaling, StretchKeepsFlatColoursAndBars) {
  const CapturedPicture pic = sim::DemoPicture(352);
  const CapturedPicture wide = ScalePicture(pic, 1024, 576);
  const int bar = 352 / 8;
  for (int i = 0; i < 8; ++i) {
    const int src_x = i * bar + bar / 2;
    // Maps the centre of the source pixel, (src_x + 0.5) * 1024 / 352, in whole numbers. Bar 0 has
    // src_x = 22, giving 23040 / 352 = 65.
    const int dst_x = (src_x * 1024 + 512) / 352;
    for (int y : {100, 300}) {
      SCOPED_TRACE(testing::Message() << "bar " << i << " row " << y);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(wide.Pixel(dst_x, y)[c], pic.Pixel(src_x, y)[c]);
    }
  }
  // The ramp stays monotone within a rounding step.
  int backwards = 0;
  // Leaves out 40 columns at each side, and compares green only. A drop of one level is tolerated,
  // a larger one counts.
  for (int x = 40; x + 1 < 984; ++x)
    if (wide.Pixel(x + 1, 500)[1] + 1 < wide.Pixel(x, 500)[1]) ++backwards;
  EXPECT_EQ(backwards, 0);
}

TEST(PictureScaling, ShrinkAndVerticalStretchAverage) {
  CapturedPicture stripes(64, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) std::fill_n(stripes.Pixel(x, y), 3, x % 2 ? 200 : 100);
  // Halves the width and doubles the height in one call. All source rows are alike, so the
  // vertical stretch must not alter the averages.
  const CapturedPicture half = ScalePicture(stripes, 32, 16);
  ASSERT_EQ(half.width, 32);
  ASSERT_EQ(half.height, 16);
  // Away from the edges, one-pixel stripes average out to their mean.
  for (int x = 4; x < 28; ++x) EXPECT_NEAR(half.Pixel(x, 8)[0], 150, 2) << x;
  // An empty source yields an empty picture, not a blank one of 10 by 10.
  EXPECT_TRUE(ScalePicture(CapturedPicture(), 10, 10).Empty());
}

}  // namespace
}  // namespace tevarro
