// SPDX-License-Identifier: GPL-3.0-or-later
// The BMP and JPEG writers take pictures of any size the display can produce.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "capture/picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Width and height up to 64 (0 included: an empty picture), the quality from 0 to 255 (the
  // writer brings it into range), then the pixels, zero where the input ends.
  const int width = data[0] % 65;
  const int height = data[1] % 65;
  const int quality = data[2];
  tevarro::CapturedPicture picture(width, height);
  const std::size_t pixels = std::min(picture.bgr.size(), size - 3);
  if (pixels > 0) std::memcpy(picture.bgr.data(), data + 3, pixels);
  (void)tevarro::EncodeBmp(picture);
  std::string jpeg;
  tevarro::Message error;
  (void)tevarro::EncodeJpeg(picture, quality, jpeg, error);
  return 0;
}
