// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/flash_chip.h"

#include <algorithm>

namespace tevarro::sim {

// Keeps a simulated flash chip's contents in a byte vector that belongs to someone else. A layout
// lists ascending block starts and ends with the chip size, so a block's size is the distance to
// the next entry. Erasing and programming first bring the vector back to the layout's size,
// filling with FF.
ChipLayout Am29lv160dtLayout() {
  ChipLayout l;
  for (std::uint32_t i = 0; i < 31; ++i) l.push_back(i * 0x10000);
  for (std::uint32_t at : {0x1F0000u, 0x1F8000u, 0x1FA000u, 0x1FC000u, 0x200000u}) l.push_back(at);
  return l;
}

ChipLayout Am29lv400bbLayout() {
  ChipLayout l = {0x0, 0x4000, 0x6000, 0x8000};
  for (std::uint32_t at = 0x10000; at <= 0x80000; at += 0x10000) l.push_back(at);
  return l;
}

FlashChip::FlashChip(std::vector<std::uint8_t>& bytes, ChipLayout layout) : bytes_(bytes), layout_(std::move(layout)) {
  bytes_.resize(size(), 0xFF);
}

void FlashChip::SetLayout(ChipLayout layout) {
  layout_ = std::move(layout);
  bytes_.resize(size(), 0xFF);
}

int FlashChip::BlockOf(std::uint32_t offset) const {
  if (offset >= size()) return -1;
  // Finds the first start beyond offset; the block is the one before it. In the AM29LV400BB
  // layout, 0x5000 finds 0x6000 at index 2, giving block 1.
  auto it = std::upper_bound(layout_.begin(), layout_.end(), offset);
  return static_cast<int>(it - layout_.begin()) - 1;
}

std::uint32_t FlashChip::BlockSize(int block) const {
  return layout_[static_cast<std::size_t>(block) + 1] - layout_[static_cast<std::size_t>(block)];
}

bool FlashChip::EraseBlockAt(std::uint32_t offset) {
  const int b = BlockOf(offset);
  if (b < 0) return false;
  // The memories may have been replaced by a saved state of another size.
  if (bytes_.size() != size()) bytes_.resize(size(), 0xFF);
  std::fill_n(bytes_.begin() + BlockStart(b), BlockSize(b), std::uint8_t{0xFF});
  return true;
}

void FlashChip::EraseChip() { bytes_.assign(size(), 0xFF); }

void FlashChip::Program(std::uint32_t offset, std::span<const std::uint8_t> data) {
  if (bytes_.size() != size()) bytes_.resize(size(), 0xFF);
  // Programming 0x3C over 0xF0 leaves 0x30: a cleared bit returns to 1 only through an erase.
  for (std::size_t i = 0; i < data.size() && offset + i < bytes_.size(); ++i) bytes_[offset + i] &= data[i];
}

}  // namespace tevarro::sim
