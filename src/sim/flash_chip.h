// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parallel NOR flash chip as the trap routine sees it: erase sets a whole block to FF, programming
// can only clear bits. The block layout is that of the shipped chip files.
#include <cstdint>
#include <span>
#include <vector>

namespace tevarro::sim {

// Block start offsets from the chip start, the last entry being the chip size.
using ChipLayout = std::vector<std::uint32_t>;

// AM29LV160DT: 16 Mbit, top boot block (31 x 64 KiB, 32 KiB, 8 KiB, 8 KiB, 16 KiB).
ChipLayout Am29lv160dtLayout();
// AM29LV400BB: 4 Mbit, bottom boot block (16 KiB, 8 KiB, 8 KiB, 32 KiB, 7 x 64 KiB).
ChipLayout Am29lv400bbLayout();

class FlashChip {
 public:
  // bytes: the chip's contents, kept by the owner of the memories; resized to the layout's size.
  FlashChip(std::vector<std::uint8_t>& bytes, ChipLayout layout);

  // Another layout (a test's chip file); the contents are resized to it.
  void SetLayout(ChipLayout layout);

  std::uint32_t size() const { return layout_.back(); }
  // The block holding offset, or -1 outside the chip.
  int BlockOf(std::uint32_t offset) const;
  std::uint32_t BlockStart(int block) const { return layout_[static_cast<std::size_t>(block)]; }
  std::uint32_t BlockSize(int block) const;
  int blocks() const { return static_cast<int>(layout_.size()) - 1; }

  // Erases the block holding offset; false outside the chip.
  bool EraseBlockAt(std::uint32_t offset);
  void EraseChip();
  // Programs bytes from offset: each byte ANDs into what is there. Bytes outside the chip are lost.
  void Program(std::uint32_t offset, std::span<const std::uint8_t> data);
  std::uint8_t Read(std::uint32_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0xFF; }

 private:
  std::vector<std::uint8_t>& bytes_;
  ChipLayout layout_;
};

}  // namespace tevarro::sim
