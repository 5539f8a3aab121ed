// SPDX-License-Identifier: GPL-3.0-or-later
// A frame file may be any length: decoding reads only what is there.
#include <cstddef>
#include <cstdint>

#include "capture/frame_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tevarro::FrameDecoder decoder;
  if (size == 0) return 0;
  const int widths[] = {352, 528, 544, 704, 720};
  int width = widths[data[0] % 5];
  (void)decoder.Decode(data + 1, size - 1, width);
  return 0;
}
