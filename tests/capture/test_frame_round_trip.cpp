// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's decoder against the simulated decoder's encoder, which places every sample by the
// per-pixel layout rules: a mistake in either shows up as a mismatch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "capture/frame_decoder.h"
#include "capture/frame_layout.h"
#include "sim/decoder_memories.h"
#include "sim/frame_encoder.h"

namespace tevarro {
namespace {

sim::FramePlanes RandomPlanes(int width, unsigned seed) {
  std::mt19937 rng(seed);
  sim::FramePlanes p;
  p.width = width;
  p.y.resize(static_cast<std::size_t>(width) * 576);
  p.cb.resize(static_cast<std::size_t>(width / 2) * 288);
  p.cr.resize(p.cb.size());
  for (auto* plane : {&p.y, &p.cb, &p.cr})
    for (auto& v : *plane) v = static_cast<std::uint8_t>(rng());
  return p;
}

TEST(FrameRoundTrip, EverySampleLandsOnItsPixelForEveryWidth) {
  FrameDecoder decoder;
  for (int width : kCaptureWidths) {
    SCOPED_TRACE(width);
    const sim::FramePlanes planes = RandomPlanes(width, static_cast<unsigned>(width));
    const auto frame = sim::LayOutFrame(planes);
    ASSERT_EQ(frame.size(), kFrameReadLength);
    const CapturedPicture p = decoder.Decode(frame.data(), frame.size(), width);
    int wrong = 0;
    for (int y = 0; y < 576; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t c = static_cast<std::size_t>(y / 2) * (width / 2) + x / 2;
        const Bgr want = ConvertYCbCr(planes.y[static_cast<std::size_t>(y) * width + x], planes.cb[c], planes.cr[c]);
        const std::uint8_t* got = p.Pixel(x, y);
        if (got[0] != want.b || got[1] != want.g || got[2] != want.r) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The demonstration picture survives encoding with at most rounding errors, and encoding what the
// decoder made of it gives back the very same frame: the encoder inverts the decoder exactly.
TEST(FrameRoundTrip, DemoPictureIsStableThroughEncodeAndDecode) {
  FrameDecoder decoder;
  for (int width : kCaptureWidths) {
    SCOPED_TRACE(width);
    const CapturedPicture demo = sim::DemoPicture(width);
    const auto frame = sim::EncodeFrame(demo);
    const CapturedPicture decoded = decoder.Decode(frame.data(), frame.size(), width);
    int worst = 0;
    for (std::size_t i = 0; i < demo.bgr.size(); ++i) worst = std::max(worst, std::abs(demo.bgr[i] - decoded.bgr[i]));
    EXPECT_LE(worst, 2);
    EXPECT_EQ(sim::EncodeFrame(decoded), frame);
  }
}

TEST(FrameRoundTrip, SimulatedDecoderShowsTheDemoPictureAt720) {
  sim::DecoderMemories m;
  sim::FillDemoFrame(m);
  ASSERT_EQ(m.frame.size(), kFrameReadLength);
  FrameDecoder decoder;
  const CapturedPicture p = decoder.Decode(m.frame.data(), m.frame.size(), 720);
  // Corner markers: red top left, yellow top right, cyan bottom left, blue bottom right.
  auto is = [&](int x, int y, int r, int g, int b) {
    const std::uint8_t* px = p.Pixel(x, y);
    return std::abs(px[2] - r) <= 2 && std::abs(px[1] - g) <= 2 && std::abs(px[0] - b) <= 2;
  };
  EXPECT_TRUE(is(10, 10, 180, 16, 16));
  EXPECT_TRUE(is(710, 10, 180, 180, 16));
  EXPECT_TRUE(is(10, 566, 16, 180, 180));
  EXPECT_TRUE(is(710, 566, 16, 16, 180));
  EXPECT_TRUE(is(100, 200, 180, 180, 16));  // second bar, yellow
}

}  // namespace
}  // namespace tevarro
