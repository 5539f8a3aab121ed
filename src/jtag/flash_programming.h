// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Programming a data range into a flash chip block by block: blocks already holding the data are
// skipped, the others erased, programmed through the trap and read back; a failing block is put to
// the user (Abort, Retry, Ignore). The range is checked whole against the chip before anything is
// erased, and a stop is taken between blocks only.
#include <cstdint>
#include <vector>

#include "jtag/flash_layout.h"
#include "jtag/jtag_requests.h"
#include "jtag/target_memory.h"
#include "jtag/trap.h"
#include "shell/operation.h"
#include "shell/settings.h"

namespace tevarro {

class FlashProgrammer {
 public:
  FlashProgrammer(TapDriver& tap, TargetMemory& memory, Trap& trap, const Settings& settings, TargetMemoryDeps deps)
      : tap_(tap), memory_(memory), trap_(trap), settings_(settings), d_(deps) {}

  // Programs the range inside its own JTAG frame (the caller holds the port permission). done
  // counts the data bytes handled, ignored blocks included; an ignored block makes the outcome
  // Short. The bytes of a block that the range covers only in part keep their contents: such a
  // block is read first, twice, and programmed whole. A block is left as it is only when two
  // reads agree that it holds the data.
  FlashProgramResult ProgramFlashRange(const FlashProgramRequest& request, OperationContext& ctx);

 private:
  // Reads count bytes from address in consecutive blocks into out (resized to count).
  bool ReadBack(std::uint32_t address, std::uint64_t count, std::vector<std::uint8_t>& out);
  // ReadBack twice; false, with the difference logged, when the two reads disagree.
  bool ReadBackTwice(std::uint32_t address, std::uint64_t count, std::vector<std::uint8_t>& out);
  const FlashDefinition& Chip(int chip) const { return chip == 1 ? settings_.flash1 : settings_.flash2; }

  TapDriver& tap_;
  TargetMemory& memory_;
  Trap& trap_;
  const Settings& settings_;
  TargetMemoryDeps d_;
};

// The question the window asks after a failing block of variant.
Message BlockFailureText(FlashVariant variant, bool verification_failed);

}  // namespace tevarro
