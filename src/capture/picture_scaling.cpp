// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/picture_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tevarro {

namespace {

// Weights are fixed point: 1.0 is 1 << kWeightBits.
constexpr int kWeightBits = 14;

double CatmullRom(double x) {
  x = std::fabs(x);
  if (x < 1.0) return 1.5 * x * x * x - 2.5 * x * x + 1.0;
  if (x < 2.0) return -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0;
  return 0.0;
}

// For each output position, the first source index and the weights of the taps that follow it.
struct Contributions {
  int taps = 0;
  std::vector<int> first;
  std::vector<std::int32_t> weights;  // taps per output position
};

Contributions ComputeContributions(int in_size, int out_size) {
  const double scale = static_cast<double>(out_size) / in_size;
  // Shrinking stretches the kernel over the source so that it still averages all of it.
  const double support_scale = scale < 1.0 ? 1.0 / scale : 1.0;
  const double support = 2.0 * support_scale;
  Contributions c;
  c.taps = static_cast<int>(std::ceil(support)) * 2 + 1;
  c.first.resize(out_size);
  c.weights.assign(static_cast<std::size_t>(out_size) * c.taps, 0);
  std::vector<double> w(c.taps);
  for (int o = 0; o < out_size; ++o) {
    // Pixel centres line up: output centre o + 0.5 maps to source (o + 0.5) / scale.
    const double centre = (o + 0.5) / scale - 0.5;
    const int first = static_cast<int>(std::floor(centre - support)) + 1;
    double sum = 0;
    for (int t = 0; t < c.taps; ++t) {
      w[t] = CatmullRom((first + t - centre) / support_scale);
      sum += w[t];
    }
    // Taps outside the picture are folded onto its edge pixels; the edge is repeated.
    const int clamped_first = std::clamp(first, 0, std::max(0, in_size - c.taps));
    c.first[o] = clamped_first;
    std::int32_t* dst = &c.weights[static_cast<std::size_t>(o) * c.taps];
    std::vector<double> folded(c.taps, 0.0);
    for (int t = 0; t < c.taps; ++t) {
      const int src = std::clamp(first + t, 0, in_size - 1);
      const int slot = std::clamp(src - clamped_first, 0, c.taps - 1);
      folded[slot] += w[t] / sum;
    }
    // Round each weight, then give the rounding remainder to the largest so they sum to exactly
    // one: flat areas stay flat.
    std::int32_t total = 0;
    int largest = 0;
    for (int t = 0; t < c.taps; ++t) {
      dst[t] = static_cast<std::int32_t>(std::lround(folded[t] * (1 << kWeightBits)));
      total += dst[t];
      if (dst[t] > dst[largest]) largest = t;
    }
    dst[largest] += (1 << kWeightBits) - total;
  }
  return c;
}

inline std::uint8_t FixedToByte(std::int32_t v) {
  v = (v + (1 << (kWeightBits - 1))) >> kWeightBits;
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

CapturedPicture ScaleHorizontally(const CapturedPicture& src, int width) {
  CapturedPicture out(width, src.height);
  const Contributions c = ComputeContributions(src.width, width);
  const int taps = std::min(c.taps, src.width);
  for (int y = 0; y < src.height; ++y) {
    const std::uint8_t* in = src.Row(y);
    std::uint8_t* dst = out.Row(y);
    for (int o = 0; o < width; ++o) {
      const std::uint8_t* p = in + static_cast<std::size_t>(c.first[o]) * 3;
      const std::int32_t* w = &c.weights[static_cast<std::size_t>(o) * c.taps];
      std::int32_t b = 0, g = 0, r = 0;
      for (int t = 0; t < taps; ++t, p += 3) {
        b += w[t] * p[0];
        g += w[t] * p[1];
        r += w[t] * p[2];
      }
      dst[0] = FixedToByte(b);
      dst[1] = FixedToByte(g);
      dst[2] = FixedToByte(r);
      dst += 3;
    }
  }
  return out;
}

CapturedPicture ScaleVertically(const CapturedPicture& src, int height) {
  CapturedPicture out(src.width, height);
  const Contributions c = ComputeContributions(src.height, height);
  const int taps = std::min(c.taps, src.height);
  const std::size_t row_bytes = src.RowBytes();
  std::vector<std::int32_t> acc(row_bytes);
  for (int o = 0; o < height; ++o) {
    std::fill(acc.begin(), acc.end(), 0);
    const std::int32_t* w = &c.weights[static_cast<std::size_t>(o) * c.taps];
    for (int t = 0; t < taps; ++t) {
      const std::uint8_t* in = src.Row(c.first[o] + t);
      for (std::size_t i = 0; i < row_bytes; ++i) acc[i] += w[t] * in[i];
    }
    std::uint8_t* dst = out.Row(o);
    for (std::size_t i = 0; i < row_bytes; ++i) dst[i] = FixedToByte(acc[i]);
  }
  return out;
}

}  // namespace

CapturedPicture ScalePicture(const CapturedPicture& source, int width, int height) {
  if (source.Empty() || width <= 0 || height <= 0) return CapturedPicture();
  const bool across = width != source.width, down = height != source.height;
  if (across && down) return ScaleVertically(ScaleHorizontally(source, width), height);
  if (across) return ScaleHorizontally(source, width);
  if (down) return ScaleVertically(source, height);
  return source;
}

}  // namespace tevarro
