// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/frame_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tevarro::sim {

namespace {

// Where the decoder keeps each sample: luma in 1024-byte blocks of 32 lines of 32 pixels, band
// after band of 32 lines; chroma (4:2:0, Cb and Cr interleaved in fours) from block 405 on, in
// bands of 16 chroma lines of 352 samples, 11 blocks a band.
constexpr std::size_t kChromaStart = 414720;
constexpr int kFrameHeight = 576;
// What a JTAG read of the frame takes: enough for every capture width.
constexpr std::size_t kFrameLength = 0x98000;

std::size_t LumaAt(int w, int x, int y) {
  const std::size_t r = static_cast<std::size_t>(y / 32) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
  return (r / 32) * 1024 + static_cast<std::size_t>(y % 32) * 32 + r % 32;
}

std::size_t CbAt(int w, int x, int y) {
  const int cx = x / 2, cy = y / 2;
  const std::size_t n = static_cast<std::size_t>(cy / 16) * static_cast<std::size_t>(w / 2) + static_cast<std::size_t>(cx);
  const std::size_t xp = n % 352, band = n / 352;
  const std::size_t block = band * 11 + xp / 32;
  const std::size_t line = 16 * static_cast<std::size_t>((cy % 16) / 8) + 8 * ((xp % 32) / 16) + static_cast<std::size_t>(cy % 8);
  const std::size_t byte = 8 * ((xp % 16) / 4) + xp % 4;
  return kChromaStart + block * 1024 + line * 32 + byte;
}

using Matrix = std::array<std::array<double, 3>, 3>;

// The decoder's conversion as a matrix: rows R, G, B; columns Y - 16, Cb - 128, Cr - 128.
constexpr Matrix DecoderMatrix() { return {{{1.164, 0.0, 1.596}, {1.164, -0.391, -0.813}, {1.164, 2.018, 0.0}}}; }

constexpr Matrix Inverse(const Matrix& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Matrix inv{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Adjugate: the cofactor of (c, r).
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  return inv;
}

// Rows: Y - 16, Cb - 128, Cr - 128 from R, G, B.
constexpr Matrix kEncoder = Inverse(DecoderMatrix());

struct YCbCr {
  double y, cb, cr;
};

YCbCr ToYCbCr(const std::uint8_t* bgr) {
  const double r = bgr[2], g = bgr[1], b = bgr[0];
  return {16.0 + kEncoder[0][0] * r + kEncoder[0][1] * g + kEncoder[0][2] * b,
          128.0 + kEncoder[1][0] * r + kEncoder[1][1] * g + kEncoder[1][2] * b,
          128.0 + kEncoder[2][0] * r + kEncoder[2][1] * g + kEncoder[2][2] * b};
}

std::uint8_t ToSample(double v) { return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

struct Bgr {
  std::uint8_t b, g, r;
};

void FillRect(CapturedPicture& p, int x0, int y0, int x1, int y1, Bgr c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* px = p.Pixel(x, y);
      px[0] = c.b;
      px[1] = c.g;
      px[2] = c.r;
    }
}

constexpr std::uint8_t kLow = 16;
constexpr std::uint8_t kHigh = 180;
constexpr int kMarkerSize = 32;

Bgr Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Bgr{b, g, r}; }

}  // namespace

FramePlanes PlanesFromPicture(const CapturedPicture& picture) {
  FramePlanes planes;
  planes.width = picture.width;
  const int cw = picture.width / 2;
  const int ch = kFrameHeight / 2;
  planes.y.resize(static_cast<std::size_t>(picture.width) * kFrameHeight);
  planes.cb.resize(static_cast<std::size_t>(cw) * ch);
  planes.cr.resize(static_cast<std::size_t>(cw) * ch);
  for (int cy = 0; cy < ch; ++cy)
    for (int cx = 0; cx < cw; ++cx) {
      double cb = 0, cr = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int x = 2 * cx + dx, y = 2 * cy + dy;
          const YCbCr s = ToYCbCr(picture.Pixel(x, y));
          planes.y[static_cast<std::size_t>(y) * picture.width + x] = ToSample(s.y);
          cb += s.cb;
          cr += s.cr;
        }
      planes.cb[static_cast<std::size_t>(cy) * cw + cx] = ToSample(cb / 4);
      planes.cr[static_cast<std::size_t>(cy) * cw + cx] = ToSample(cr / 4);
    }
  return planes;
}

std::vector<std::uint8_t> LayOutFrame(const FramePlanes& planes) {
  std::vector<std::uint8_t> frame(kFrameLength, 0);
  const int w = planes.width;
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < w; ++x) {
      frame[LumaAt(w, x, y)] = planes.y[static_cast<std::size_t>(y) * w + x];
      if (x % 2 == 0 && y % 2 == 0) {
        const std::size_t c = static_cast<std::size_t>(y / 2) * (w / 2) + x / 2;
        frame[CbAt(w, x, y)] = planes.cb[c];
        frame[CbAt(w, x, y) + 4] = planes.cr[c];
      }
    }
  return frame;
}

std::vector<std::uint8_t> EncodeFrame(const CapturedPicture& picture) { return LayOutFrame(PlanesFromPicture(picture)); }

CapturedPicture DemoPicture(int width) {
  CapturedPicture p(width, kFrameHeight);
  // Bars in the usual order, at levels well inside the range so that none is limited.
  const std::array<Bgr, 8> bars = {Rgb(kHigh, kHigh, kHigh), Rgb(kHigh, kHigh, kLow), Rgb(kLow, kHigh, kHigh),
                                   Rgb(kLow, kHigh, kLow),   Rgb(kHigh, kLow, kHigh), Rgb(kHigh, kLow, kLow),
                                   Rgb(kLow, kLow, kHigh),   Rgb(kLow, kLow, kLow)};
  const int bar_width = width / 8;  // even for every capture width
  const int ramp_top = kFrameHeight * 2 / 3;
  for (int i = 0; i < 8; ++i) FillRect(p, i * bar_width, 0, i == 7 ? width : (i + 1) * bar_width, ramp_top, bars[i]);
  // A grey ramp from dark to light, in steps of two columns.
  const int steps = width / 2;
  for (int s = 0; s < steps; ++s) {
    const auto v = static_cast<std::uint8_t>(kLow + (235 - kLow) * s / (steps - 1));
    FillRect(p, 2 * s, ramp_top, 2 * s + 2, kFrameHeight, Rgb(v, v, v));
  }
  const int right = width - kMarkerSize, bottom = kFrameHeight - kMarkerSize;
  FillRect(p, 0, 0, kMarkerSize, kMarkerSize, Rgb(kHigh, kLow, kLow));                       // red
  FillRect(p, right, 0, width, kMarkerSize, Rgb(kHigh, kHigh, kLow));                        // yellow
  FillRect(p, 0, bottom, kMarkerSize, kFrameHeight, Rgb(kLow, kHigh, kHigh));                // cyan
  FillRect(p, right, bottom, width, kFrameHeight, Rgb(kLow, kLow, kHigh));                   // blue
  return p;
}

}  // namespace tevarro::sim
