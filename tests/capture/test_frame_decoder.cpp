// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "capture/frame_decoder.h"
#include "capture/frame_layout.h"

namespace tevarro {
namespace {

std::uint8_t Reference(double v) { return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

TEST(ColourConversion, WorkedExamplesAndTiesToEven) {
  struct Case {
    int y, cb, cr;
    Bgr expected;
  };
  const Case cases[] = {
      {0, 0, 0, {0, 135, 0}},          // G = -18.624 + 104.064 + 50.048 = 135.488
      {235, 128, 128, {255, 255, 255}},
      {16, 128, 128, {0, 0, 0}},
      {16, 128, 240, {0, 0, 179}},     // R = 178.752, G = -91.056
      {255, 255, 255, {255, 125, 255}},  // limited above
      // Exact halves in double: the even neighbour wins, up or down.
      {4, 154, 128, {38, 0, 0}},       // B = 38.5
      {8, 128, 225, {0, 0, 146}},      // R = 145.5
      {9, 128, 166, {0, 0, 52}},       // R = 52.5
      {13, 128, 180, {0, 0, 80}},      // R = 79.5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Y " << c.y << " Cb " << c.cb << " Cr " << c.cr);
    Bgr got = ConvertYCbCr(c.y, c.cb, c.cr);
    EXPECT_EQ(got.b, c.expected.b);
    EXPECT_EQ(got.g, c.expected.g);
    EXPECT_EQ(got.r, c.expected.r);
  }
}

// The fast rounding must agree with nearbyint on every input the decoder can meet.
TEST(ColourConversion, AgreesWithLibraryRoundingForEverySample) {
  int mismatches = 0;
  for (int y = 0; y < 256; ++y)
    for (int cb = 0; cb < 256; ++cb)
      for (int cr = 0; cr < 256; ++cr) {
        const double l = 1.164 * (y - 16);
        const Bgr want{Reference(l + 2.018 * (cb - 128)), Reference(l - 0.813 * (cr - 128) - 0.391 * (cb - 128)),
                       Reference(l + 1.596 * (cr - 128))};
        if (!(ConvertYCbCr(y, cb, cr) == want)) ++mismatches;
      }
  EXPECT_EQ(mismatches, 0);
}

// A heap buffer of exactly the given bytes, so the sanitizer build catches a read past its end.
std::unique_ptr<std::uint8_t[]> ExactBuffer(const std::vector<std::uint8_t>& bytes) {
  auto p = std::make_unique<std::uint8_t[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(p.get(), bytes.data(), bytes.size());
  return p;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

TEST(FrameDecoder, AllZeroFrameIsGreenEverywhere) {
  FrameDecoder decoder;
  std::vector<std::uint8_t> zeros(kFrameReadLength, 0);
  for (int width : kCaptureWidths) {
    CapturedPicture p = decoder.Decode(zeros.data(), zeros.size(), width);
    ASSERT_EQ(p.width, width);
    ASSERT_EQ(p.height, 576);
    ASSERT_EQ(p.bgr.size(), static_cast<std::size_t>(width) * 576 * 3);
    for (std::size_t i = 0; i < p.bgr.size(); i += 3) {
      ASSERT_EQ(p.bgr[i], 0);
      ASSERT_EQ(p.bgr[i + 1], 135);
      ASSERT_EQ(p.bgr[i + 2], 0);
    }
  }
}

// Every width decodes completely from a read of exactly 0x98000 bytes: the result equals the
// decoding of the same bytes with more behind them.
TEST(FrameDecoder, FrameReadLengthCoversEveryWidth) {
  FrameDecoder decoder;
  const auto bytes = RandomBytes(kFrameBytesUsed + 4096, 7);
  auto exact = ExactBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + kFrameReadLength));
  for (int width : kCaptureWidths) {
    SCOPED_TRACE(width);
    EXPECT_EQ(decoder.Decode(exact.get(), kFrameReadLength, width), decoder.Decode(bytes.data(), bytes.size(), width));
  }
}

// A short frame reads as if zero-padded, and is never read past its end; nothing of a longer
// frame before it shows through.
TEST(FrameDecoder, ShortFrameReadsZeroBeyondItsEnd) {
  FrameDecoder decoder;
  const auto full = RandomBytes(kFrameReadLength, 11);
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{202752},
                             kChromaStart + 5, FrameBytesNeeded(720) - 1, std::size_t{1000}, std::size_t{0}}) {
    SCOPED_TRACE(length);
    std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<long>(length));
    std::vector<std::uint8_t> padded = part;
    padded.resize(kFrameReadLength, 0);
    auto exact = ExactBuffer(part);
    for (int width : {352, 720}) {
      EXPECT_EQ(decoder.Decode(length ? exact.get() : nullptr, length, width),
                decoder.Decode(padded.data(), padded.size(), width));
    }
  }
}

// At width 352 the gap between the end of luma and the start of chroma is never looked at.
TEST(FrameDecoder, NarrowPictureIgnoresTheGapBeforeChroma) {
  FrameDecoder decoder;
  const auto bytes = RandomBytes(kFrameReadLength, 5);
  auto altered = bytes;
  for (std::size_t i = 202752; i < kChromaStart; ++i) altered[i] = static_cast<std::uint8_t>(~altered[i]);
  EXPECT_EQ(decoder.Decode(bytes.data(), bytes.size(), 352), decoder.Decode(altered.data(), altered.size(), 352));
  altered[202751] ^= 1;  // the last luma byte does count
  EXPECT_NE(decoder.Decode(bytes.data(), bytes.size(), 352), decoder.Decode(altered.data(), altered.size(), 352));
}

// Only the first 640,000 bytes count, whatever follows; and a decoder reused across widths gives
// what a fresh one gives.
TEST(FrameDecoder, ReuseAcrossWidthsAndLongInput) {
  const auto bytes = RandomBytes(kFrameBytesUsed + 100000, 3);
  auto altered = bytes;
  for (std::size_t i = kFrameBytesUsed; i < altered.size(); ++i) altered[i] ^= 0xFF;
  FrameDecoder reused;
  for (int width : {720, 352, 544, 720}) {
    FrameDecoder fresh;
    EXPECT_EQ(reused.Decode(bytes.data(), bytes.size(), width), fresh.Decode(altered.data(), altered.size(), width));
  }
}

}  // namespace
}  // namespace tevarro
