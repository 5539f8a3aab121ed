// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A flash-chip file read into a FlashDefinition, and checked: the programming and the erase trust
// the block layout to stay inside the chip they were asked to touch, so a file that does not
// describe a chip is refused whole, with the key that is wrong, rather than taken in part.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "shell/settings.h"

namespace tevarro {

// The largest block the trap routine's buffer takes: a block is staged there whole before it is
// programmed, and the buffer sits in target RAM right after the routine.
inline constexpr std::uint32_t kLargestFlashBlock = 0x20000;

// Fills chip's NumBlocks, ErasureMode and block offsets from values, the keys of the section of
// the file file_name; missing keys take their defaults (no file at all: one block of size 0). A
// file that cannot be taken leaves the chip with no block and its reason in chip.defect.
void ReadFlashChipFile(const std::unordered_map<std::string, std::string>& values, const std::string& file_name,
                       FlashDefinition& chip);

}  // namespace tevarro
