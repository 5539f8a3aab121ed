// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a flash chip lies in the target's address space, as its definition says: its start, its
// end, its blocks, and whether a range may be written into it.
#include <cstdint>
#include <optional>

#include "shell/message.h"
#include "shell/settings.h"

namespace tevarro {

// The chip's start as an address.
std::uint32_t FlashStart(const FlashDefinition& chip);
// The chip's end (start + offset[NumBlocks]); equal to the start while no definition is loaded.
std::uint64_t FlashEnd(const FlashDefinition& chip);
// Whether address lies in the chip.
bool InChip(const FlashDefinition& chip, std::uint64_t address);
// The index of the block holding address, or -1 when it lies outside the chip.
int FlashBlockOf(const FlashDefinition& chip, std::uint64_t address);

// Why count bytes from address cannot be programmed into chip (1 or 2), checked whole before
// anything is erased: a definition that was refused, a chip that would pass the top of the
// address space, a block larger than the trap's buffer, a range that starts outside the chip's
// blocks or ends outside the chip. Empty when the range may be programmed.
std::optional<Message> FlashRangeRefusal(const FlashDefinition& chip, int chip_number, std::uint64_t address,
                                         std::uint64_t count);

}  // namespace tevarro
