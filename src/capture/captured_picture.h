// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 24-bit picture as the capture subsystem holds it: blue, green, red bytes per pixel, rows top
// to bottom, no padding between rows (file writers add what their format needs).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tevarro {

struct CapturedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;  // width * height * 3 bytes

  CapturedPicture() = default;
  CapturedPicture(int w, int h) : width(w), height(h), bgr(static_cast<std::size_t>(w) * h * 3) {}

  bool Empty() const { return width <= 0 || height <= 0; }
  std::size_t RowBytes() const { return static_cast<std::size_t>(width) * 3; }
  std::uint8_t* Row(int y) { return bgr.data() + static_cast<std::size_t>(y) * RowBytes(); }
  const std::uint8_t* Row(int y) const { return bgr.data() + static_cast<std::size_t>(y) * RowBytes(); }
  // The three bytes of pixel (x, y): [0] blue, [1] green, [2] red.
  std::uint8_t* Pixel(int x, int y) { return Row(y) + static_cast<std::size_t>(x) * 3; }
  const std::uint8_t* Pixel(int x, int y) const { return Row(y) + static_cast<std::size_t>(x) * 3; }

  bool operator==(const CapturedPicture&) const = default;
};

}  // namespace tevarro
