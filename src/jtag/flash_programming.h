// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Programming a data range into a flash chip block by block: blocks already holding the data are
// skipped, the others erased, programmed through the trap and read back; a failing block is put to
// the user (Abort, Retry, Ignore). And "Borrar Chip".
#include <cstdint>
#include <vector>

#include "jtag/target_memory.h"
#include "jtag/trap.h"
#include "shell/settings.h"

namespace tevarro {

enum class FlashVariant {
  Table,  // the channel-list flash table sent to flash 2
  File,   // a file sent to flash 1 or flash 2
};

// The chip's start as an address.
std::uint32_t FlashStart(const FlashDefinition& chip);
// The chip's end (start + offset[NumBlocks]); equal to the start while no definition is loaded.
std::uint64_t FlashEnd(const FlashDefinition& chip);
// The index of the block holding address, or -1 when it lies outside the chip.
int FlashBlockOf(const FlashDefinition& chip, std::uint32_t address);

class FlashProgrammer {
 public:
  FlashProgrammer(TapDriver& tap, TargetMemory& memory, Trap& trap, const Settings& settings, TargetMemoryDeps deps)
      : tap_(tap), memory_(memory), trap_(trap), settings_(settings), d_(deps) {}

  // Programs count bytes of data at address a of chip 1 or 2, inside its own JTAG frame. Returns
  // the data bytes handled (ignored blocks count as handled). The bytes of a block that the range
  // covers only in part keep their contents: such a block is read first and programmed whole.
  std::uint64_t ProgramFlashRange(int chip, std::uint32_t a, const std::uint8_t* data, std::uint64_t count,
                                  FlashVariant variant);

  // The work of "Borrar Chip" inside an open port operation, with chip_start already checked to be
  // a chip's start. by_blocks erases block by block (a failing block is reported and, unless
  // stop_at_failure, the others still erased), else with one command. True when all was erased.
  bool EraseChipAt(std::uint32_t chip_start, bool by_blocks, bool stop_at_failure);

 private:
  // Reads count bytes from address in consecutive blocks into out (resized to count).
  bool ReadBack(std::uint32_t address, std::uint64_t count, std::vector<std::uint8_t>& out);
  std::string FailureText(FlashVariant variant, bool verification_failed) const;
  const FlashDefinition& Chip(int chip) const { return chip == 1 ? settings_.flash1 : settings_.flash2; }

  TapDriver& tap_;
  TargetMemory& memory_;
  Trap& trap_;
  const Settings& settings_;
  TargetMemoryDeps d_;
};

}  // namespace tevarro
