// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/frame_layout.h"

#include <algorithm>
#include <cstdint>

namespace tevarro {

namespace {

// Chroma is a sequence of bands of 16 chroma lines and 352 samples (11 blocks).
constexpr int kChromaBandSamples = 352;
// Must stay kChromaBandSamples / 32, because CbOffset cuts each band into blocks 32 samples wide.
constexpr int kChromaBlocksPerBand = 11;

}  // namespace

bool IsCaptureWidth(int width) {
  return std::find(kCaptureWidths.begin(), kCaptureWidths.end(), width) != kCaptureWidths.end();
}

std::size_t LumaOffset(int width, int x, int y) {
  // Bands of 32 rows are laid end to end as one long strip, so a block can hold the end of one
  // band and the start of the next. At width 720, pixel (0, 32) gives r = 720: block 22, column
  // 16, offset 22 * 1024 + 16 = 22544.
  const std::size_t r = static_cast<std::size_t>(y / 32) * width + x;
  return (r / 32) * 1024 + static_cast<std::size_t>(y % 32) * 32 + r % 32;
}

std::size_t CbOffset(int width, int x, int y) {
  const int cx = x / 2;
  const int cy = y / 2;
  const std::size_t n = static_cast<std::size_t>(cy / 16) * (width / 2) + cx;
  const std::size_t xp = n % kChromaBandSamples;
  const std::size_t band = n / kChromaBandSamples;
  const std::size_t block = band * kChromaBlocksPerBand + xp / 32;
  const std::size_t line = 16 * ((cy % 16) / 8) + 8 * ((xp % 32) / 16) + (cy % 8);
  const std::size_t cb_byte = 8 * ((xp % 16) / 4) + (xp % 4);
  return kChromaStart + block * 1024 + line * 32 + cb_byte;
}

std::size_t FrameBytesNeeded(int width) {
  // Chroma always ends above luma; its last byte is the Cr of some pixel in the last chroma
  // band, so a scan of the bottom rows finds it.
  std::size_t highest = 0;
  // The last 32 rows are exactly the last luma band and the last group of 16 chroma lines.
  for (int y = kFrameHeight - 32; y < kFrameHeight; ++y)
    for (int x = 0; x < width; ++x) highest = std::max({highest, LumaOffset(width, x, y), CrOffset(width, x, y)});
  return highest + 1;
}

FrameLayout::FrameLayout(int width)
    : width_(width), runs_per_row_(width / kRunPixels), bytes_needed_(FrameBytesNeeded(width)) {
  luma_runs_.resize(static_cast<std::size_t>(kFrameHeight) * runs_per_row_);
  chroma_runs_.resize(static_cast<std::size_t>(kFrameHeight / 2) * runs_per_row_);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int run = 0; run < runs_per_row_; ++run) {
      const int x = run * kRunPixels;
      luma_runs_[static_cast<std::size_t>(y) * runs_per_row_ + run] = static_cast<std::uint32_t>(LumaOffset(width, x, y));
      if (y % 2 == 0)
        chroma_runs_[static_cast<std::size_t>(y / 2) * runs_per_row_ + run] =
            static_cast<std::uint32_t>(CbOffset(width, x, y));
    }
  row_first_bytes_.resize(kFrameHeight);
  // Runs after both tables are filled, since it reads them back. The start of each run is enough,
  // as its bytes only ascend from there.
  for (int y = 0; y < kFrameHeight; ++y) {
    const std::uint32_t* luma = LumaRow(y);
    const std::uint32_t* chroma = ChromaRow(y);
    std::uint32_t first = UINT32_MAX;
    for (int run = 0; run < runs_per_row_; ++run) first = std::min({first, luma[run], chroma[run]});
    row_first_bytes_[static_cast<std::size_t>(y)] = first;
  }
}

}  // namespace tevarro
