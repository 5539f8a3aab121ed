// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the decoder keeps each sample of the picture it shows: 1024-byte blocks, luma and 4:2:0
// chroma apart. The offset functions state the layout pixel by pixel; FrameLayout precomputes
// them for one picture width so that decoding does no division per pixel.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tevarro {

inline constexpr int kFrameHeight = 576;
// Only this much of a frame is ever looked at (625 blocks); a longer input is cut there.
inline constexpr std::size_t kFrameBytesUsed = 640000;
// Chroma starts at block 405 whatever the width.
inline constexpr std::size_t kChromaStart = 414720;
// What a JTAG read of the frame takes: enough for every width.
inline constexpr std::size_t kFrameReadLength = 0x98000;
// A frame file longer than this is no frame (the largest frame, with room to spare).
inline constexpr std::size_t kMaxFrameFileBytes = 1 << 20;
// The widths of "Tamaño de la imagen capturada :".
inline constexpr std::array<int, 5> kCaptureWidths = {352, 528, 544, 704, 720};

bool IsCaptureWidth(int width);

// Byte offset of the luma of pixel (x, y) in a frame of the given width.
std::size_t LumaOffset(int width, int x, int y);
// Byte offset of the Cb sample serving pixel (x, y); its Cr sample is 4 bytes further on.
std::size_t CbOffset(int width, int x, int y);
inline std::size_t CrOffset(int width, int x, int y) { return CbOffset(width, x, y) + 4; }
// One past the highest byte the picture of that width reads (622,336 for 720).
std::size_t FrameBytesNeeded(int width);

// Every capture width is a multiple of 16, and both its luma bands and its chroma rows start on
// such a boundary. So 16 neighbouring pixels of a row, starting at a multiple of 16, have their
// luma in 16 consecutive bytes, and their 8 chroma pairs in 16 consecutive bytes ordered
// Cb0..Cb3 Cr0..Cr3 Cb4..Cb7 Cr4..Cr7. The layout keeps one offset per such run.
class FrameLayout {
 public:
  static constexpr int kRunPixels = 16;

  // width must satisfy IsCaptureWidth.
  explicit FrameLayout(int width);

  int width() const { return width_; }
  int runs_per_row() const { return runs_per_row_; }
  std::size_t bytes_needed() const { return bytes_needed_; }
  // Offset of the luma of pixels (16 run .. 16 run + 15, y).
  std::uint32_t LumaRun(int y, int run) const { return luma_runs_[static_cast<std::size_t>(y) * runs_per_row_ + run]; }
  // Offset of the 16 chroma bytes serving pixels (16 run .. 16 run + 15, y).
  std::uint32_t ChromaRun(int y, int run) const {
    return chroma_runs_[static_cast<std::size_t>(y / 2) * runs_per_row_ + run];
  }
  // The lowest offset any pixel of row y reads.
  std::uint32_t RowFirstByte(int y) const { return row_first_bytes_[static_cast<std::size_t>(y)]; }
  const std::uint32_t* LumaRow(int y) const { return luma_runs_.data() + static_cast<std::size_t>(y) * runs_per_row_; }
  const std::uint32_t* ChromaRow(int y) const {
    return chroma_runs_.data() + static_cast<std::size_t>(y / 2) * runs_per_row_;
  }

 private:
  int width_;
  int runs_per_row_;
  std::size_t bytes_needed_;
  std::vector<std::uint32_t> luma_runs_;    // kFrameHeight rows
  std::vector<std::uint32_t> chroma_runs_;  // kFrameHeight / 2 chroma rows
  std::vector<std::uint32_t> row_first_bytes_;  // kFrameHeight rows
};

}  // namespace tevarro
