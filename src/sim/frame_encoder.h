// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the decoder does to a picture before the tool reads it: RGB to YCbCr with the exact
// inverse of the tool's conversion, 4:2:0 chroma, and the 1024-byte block layout. The simulated
// decoder's frame buffer is made with it, and tests use it to check the tool's decoder.
#include <cstdint>
#include <vector>

#include "capture/captured_picture.h"

namespace tevarro::sim {

// The samples of one frame: luma per pixel, Cb and Cr per 2 x 2 pixels, rows top to bottom.
struct FramePlanes {
  int width = 0;
  std::vector<std::uint8_t> y;   // width * 576
  std::vector<std::uint8_t> cb;  // width / 2 * 288
  std::vector<std::uint8_t> cr;
};

// A picture of a capture width and 576 rows, converted to samples. Each chroma pair is the mean
// of its four pixels. For a picture the tool's decoder produced without limiting any component,
// the samples are exactly those it was decoded from.
FramePlanes PlanesFromPicture(const CapturedPicture& picture);
// The samples placed in the decoder's layout, in a buffer of the frame read's length (0x98000);
// bytes that hold no sample are zero.
std::vector<std::uint8_t> LayOutFrame(const FramePlanes& planes);
// Both steps.
std::vector<std::uint8_t> EncodeFrame(const CapturedPicture& picture);

// The demonstration picture: eight colour bars over a grey ramp, and a differently coloured
// square in each corner so that orientation and cropping show at a glance. Every edge falls on
// an even row and column, and no colour is near the limits, so it survives 4:2:0 and the round
// trip unchanged.
CapturedPicture DemoPicture(int width);

}  // namespace tevarro::sim
