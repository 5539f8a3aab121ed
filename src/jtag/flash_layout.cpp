// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/flash_layout.h"

#include <string>

#include "shell/flash_chip_file.h"
#include "shell/hex_text.h"

namespace tevarro {

namespace {

constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

std::string Hex8(std::uint64_t v) { return IntToHex(v & 0xFFFFFFFFu, 8); }

std::uint64_t Offset(const FlashDefinition& chip, int i) { return chip.block_offsets[static_cast<std::size_t>(i)]; }

}  // namespace

std::uint32_t FlashStart(const FlashDefinition& chip) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(HexToInt64(chip.start_address)));
}

std::uint64_t FlashEnd(const FlashDefinition& chip) {
  if (chip.NumBlocks <= 0) return FlashStart(chip);
  return std::uint64_t{FlashStart(chip)} + Offset(chip, chip.NumBlocks);
}

bool InChip(const FlashDefinition& chip, std::uint64_t address) {
  return FlashStart(chip) <= address && address < FlashEnd(chip);
}

int FlashBlockOf(const FlashDefinition& chip, std::uint64_t address) {
  const std::uint64_t s = FlashStart(chip);
  for (int i = 0; i < chip.NumBlocks; ++i) {
    if (s + Offset(chip, i) <= address && address < s + Offset(chip, i + 1)) return i;
  }
  return -1;
}

std::optional<Message> FlashRangeRefusal(const FlashDefinition& chip, int chip_number, std::uint64_t address,
                                         std::uint64_t count) {
  if (!chip.defect.empty()) return chip.defect;
  const std::string number = std::to_string(chip_number);
  const std::uint64_t start = FlashStart(chip);
  const std::uint64_t end = FlashEnd(chip);
  if (end > kAddressSpace) {
    return Message(OwnText::ChipPastAddressSpace, {number, Hex8(start), std::to_string(end - start)});
  }
  // A definition made in code (not read from a file) is held to the file's rules too.
  for (int i = 0; i < chip.NumBlocks; ++i) {
    if (Offset(chip, i + 1) <= Offset(chip, i)) return Message(Key::OutsideFlashChip);
    const std::uint64_t size = Offset(chip, i + 1) - Offset(chip, i);
    if (size > kLargestFlashBlock) {
      return Message(Key::OutsideFlashChip) + "\n" +
             Message(OwnText::FlashBlockTooLarge,
                     {Hex8(start + Offset(chip, i)), std::to_string(size), std::to_string(kLargestFlashBlock)});
    }
  }
  // A block must hold the start, not just the chip: a file whose first block begins past the
  // chip's start leaves addresses that are the chip's and no block's, and the programming starts
  // from the block that holds the start.
  if (FlashBlockOf(chip, address) < 0) return Message(Key::OutsideFlashChip);
  if (count != 0 && address + count > end) {
    return Message(Key::OutsideFlashChip) + "\n" +
           Message(OwnText::FlashRangePastChip,
                   {Hex8(address), Hex8(address + count - 1), number, Hex8(start), Hex8(end - 1)});
  }
  return std::nullopt;
}

}  // namespace tevarro
