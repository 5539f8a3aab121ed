// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning a frame buffer into a 24-bit picture: the decoder's BT.601 studio-range conversion,
// computed in double precision, rounded half to even and limited to 0..255.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/captured_picture.h"
#include "capture/frame_layout.h"

namespace tevarro {

// The decoder's BT.601 studio-range coefficients, with its rounding of them.
struct YCbCrCoefficients {
  static constexpr double kLuma = 1.164;      // every component: kLuma (Y - 16)
  static constexpr double kCbBlue = 2.018;    // B: + kCbBlue (Cb - 128)
  static constexpr double kCrGreen = 0.813;   // G: - kCrGreen (Cr - 128)
  static constexpr double kCbGreen = 0.391;   //    - kCbGreen (Cb - 128)
  static constexpr double kCrRed = 1.596;     // R: + kCrRed (Cr - 128)
};

struct Bgr {
  std::uint8_t b = 0, g = 0, r = 0;
  bool operator==(const Bgr&) const = default;
};

// The colour of one pixel from its samples, exactly as the decoder computes it.
Bgr ConvertYCbCr(int y, int cb, int cr);

// Decodes frames of any capture width. It keeps what does not change from frame to frame: the
// run offsets of the last width used, the per-sample terms of the conversion, and a zeroed
// buffer for frames shorter than the picture needs. Reuse one instance.
class FrameDecoder {
 public:
  FrameDecoder();

  // Decodes width x 576 pixels from bytes[0 .. length). Only the first 640,000 bytes count;
  // samples at or beyond the end of the input read as zero. width must satisfy IsCaptureWidth.
  void Decode(const std::uint8_t* bytes, std::size_t length, int width, CapturedPicture& out);
  CapturedPicture Decode(const std::uint8_t* bytes, std::size_t length, int width);

  // The layout for width, built on first use and kept until another width is asked for.
  const FrameLayout& Layout(int width);

 private:
  std::unique_ptr<FrameLayout> layout_;
  std::vector<std::uint8_t> padded_;
  std::vector<std::uint8_t> blank_row_;  // a row of the colour of zero samples
  // Blue depends on Y and Cb only, red on Y and Cr only: both are looked up whole, index
  // Y * 256 + Cb (or Cr). Green needs all three samples and is computed from its terms.
  std::vector<std::uint8_t> blue_, red_;
  // 1.164 (Y - 16); 0.813 (Cr - 128); 0.391 (Cb - 128).
  std::array<double, 256> luma_{}, cr_green_{}, cb_green_{};
};

}  // namespace tevarro
