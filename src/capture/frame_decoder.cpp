// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/frame_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tevarro {

namespace {

using C = YCbCrCoefficients;
double LumaTerm(int y) { return C::kLuma * (y - 16); }
double CbBlueTerm(int cb) { return C::kCbBlue * (cb - 128); }
double CrRedTerm(int cr) { return C::kCrRed * (cr - 128); }
double CrGreenTerm(int cr) { return C::kCrGreen * (cr - 128); }
double CbGreenTerm(int cb) { return C::kCbGreen * (cb - 128); }

// Adding 1.5 * 2^52 leaves no fraction bits, so the sum is the value rounded to the nearest
// integer with ties to even (the default rounding mode); the low bits of the sum hold it. This is
// what nearbyint gives, without a library call per component.
constexpr double kRoundingBias = 6755399441055744.0;

inline std::uint8_t RoundAndLimit(double v) {
  const std::int64_t n = std::bit_cast<std::int64_t>(v + kRoundingBias) - std::bit_cast<std::int64_t>(kRoundingBias);
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(n, 0, 255));
}

}  // namespace

Bgr ConvertYCbCr(int y, int cb, int cr) {
  const double l = LumaTerm(y);
  return Bgr{RoundAndLimit(l + CbBlueTerm(cb)), RoundAndLimit(l - CrGreenTerm(cr) - CbGreenTerm(cb)),
             RoundAndLimit(l + CrRedTerm(cr))};
}

FrameDecoder::FrameDecoder() : blue_(256 * 256), red_(256 * 256) {
  for (int v = 0; v < 256; ++v) {
    luma_[v] = LumaTerm(v);
    cr_green_[v] = CrGreenTerm(v);
    cb_green_[v] = CbGreenTerm(v);
  }
  for (int y = 0; y < 256; ++y)
    for (int c = 0; c < 256; ++c) {
      blue_[y * 256 + c] = RoundAndLimit(LumaTerm(y) + CbBlueTerm(c));
      red_[y * 256 + c] = RoundAndLimit(LumaTerm(y) + CrRedTerm(c));
    }
}

const FrameLayout& FrameDecoder::Layout(int width) {
  if (!layout_ || layout_->width() != width) layout_ = std::make_unique<FrameLayout>(width);
  return *layout_;
}

CapturedPicture FrameDecoder::Decode(const std::uint8_t* bytes, std::size_t length, int width) {
  CapturedPicture out;
  Decode(bytes, length, width, out);
  return out;
}

void FrameDecoder::Decode(const std::uint8_t* bytes, std::size_t length, int width, CapturedPicture& out) {
  const FrameLayout& layout = Layout(width);
  length = std::min(length, kFrameBytesUsed);
  if (out.width != width || out.height != kFrameHeight) out = CapturedPicture(width, kFrameHeight);
  const std::uint8_t* frame = bytes;
  if (length < layout.bytes_needed()) {
    // A short frame is decoded from a zero-filled copy, so the loop below never reads past the
    // caller's buffer and needs no bounds check per sample. The copy is all zero between calls:
    // only what a frame put in is cleared again.
    if (padded_.size() < layout.bytes_needed()) padded_.resize(layout.bytes_needed());
    if (length > 0) std::memcpy(padded_.data(), bytes, length);
    frame = padded_.data();
  }

  // What lies wholly beyond a short frame is the colour of zero samples: those runs and rows
  // are copied rather than converted (a truncated capture, or a frame file cut short).
  const Bgr blank = ConvertYCbCr(0, 0, 0);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  if (length < layout.bytes_needed() && blank_row_.size() != row_bytes) {
    blank_row_.resize(row_bytes);
    for (std::size_t i = 0; i < row_bytes; i += 3) {
      blank_row_[i] = blank.b;
      blank_row_[i + 1] = blank.g;
      blank_row_[i + 2] = blank.r;
    }
  }
  const int runs = layout.runs_per_row();
  for (int y = 0; y < kFrameHeight; ++y) {
    std::uint8_t* dst = out.Row(y);
    if (layout.RowFirstByte(y) >= length) {
      std::memcpy(dst, blank_row_.data(), row_bytes);
      continue;
    }
    const std::uint32_t* luma_row = layout.LumaRow(y);
    const std::uint32_t* chroma_row = layout.ChromaRow(y);
    for (int run = 0; run < runs; ++run) {
      if (luma_row[run] >= length && chroma_row[run] >= length) {
        std::memcpy(dst, blank_row_.data(), FrameLayout::kRunPixels * 3);
        dst += FrameLayout::kRunPixels * 3;
        continue;
      }
      const std::uint8_t* luma = frame + luma_row[run];
      const std::uint8_t* chroma = frame + chroma_row[run];
      for (int pair = 0; pair < FrameLayout::kRunPixels / 2; ++pair) {
        // Chroma pairs 0-3 are at bytes 0-3 (Cb) and 4-7 (Cr), pairs 4-7 at 8-11 and 12-15.
        const int cb_index = (pair / 4) * 8 + pair % 4;
        const int cb = chroma[cb_index];
        const int cr = chroma[cb_index + 4];
        const double cr_green = cr_green_[cr];
        const double cb_green = cb_green_[cb];
        for (int k = 0; k < 2; ++k) {
          const int y = luma[2 * pair + k];
          dst[0] = blue_[y * 256 + cb];
          dst[1] = RoundAndLimit(luma_[y] - cr_green - cb_green);
          dst[2] = red_[y * 256 + cr];
          dst += 3;
        }
      }
    }
  }
  if (frame == padded_.data() && length > 0) std::memset(padded_.data(), 0, length);
}

}  // namespace tevarro
