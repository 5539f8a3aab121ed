// SPDX-License-Identifier: GPL-3.0-or-later
// A frame file may be any length: decoding reads only what is there.
// Every way a frame can end (inside a run of 16 samples, at a run's end, inside a row, before
// the chroma) is within the first few KiB; longer inputs only cost time per run.
// libFuzzer options: -max_len=8192
#include <array>
#include <cstddef>
#include <cstdint>

#include "capture/frame_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One decoder and one picture per width, kept across inputs: building the conversion tables
  // and the layout is the decoder's start-up, not what a frame file exercises.
  static std::array<tevarro::FrameDecoder, tevarro::kCaptureWidths.size()> decoders;
  static std::array<tevarro::CapturedPicture, tevarro::kCaptureWidths.size()> pictures;
  if (size == 0) return 0;
  const std::size_t which = data[0] % tevarro::kCaptureWidths.size();
  decoders[which].Decode(data + 1, size - 1, tevarro::kCaptureWidths[which], pictures[which]);
  return 0;
}
