// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trap: a small routine loaded into target RAM and started through the DCU, which then does
// what the link alone cannot (erase and program flash, read and write the EEPROM) when a command
// is written into its command block.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

#include "jtag/target_memory.h"
#include "jtag/trap_image.h"
#include "shell/settings.h"

namespace tevarro {

// Run-wide: once loaded, the trap is reused by every later operation of the run.
struct TrapState {
  bool TrapLoaded = false;
  std::uint32_t command_block = 0;  // T, read from 0x80000048 when the trap was loaded
};

class Trap {
 public:
  Trap(TargetMemory& memory, TrapState& state, const Settings& settings, TargetMemoryDeps deps)
      : memory_(memory), state_(state), settings_(settings), d_(deps) {}

  // Where the routine comes from; without a source every load fails as a missing file.
  void SetSource(TrapSource* source) { source_ = source; }

  // The address field of the configuration page, read now.
  std::uint32_t TrapAddress() const;
  std::uint32_t TrapBuffer() const { return TrapAddress() + 0x500; }

  bool LoadTrap(std::uint32_t trap_address);
  bool EraseBlock(std::uint32_t chip_start, std::uint32_t block_address, std::uint8_t erasure_mode);
  bool EraseChip(std::uint32_t chip_start);
  bool ProgramFlash(std::uint32_t destination, std::uint32_t chip_start, std::uint32_t trap_address,
                    const std::uint8_t* source, std::uint64_t count, std::uint64_t progress_offset);
  // Bytes read, or -1 when the trap command failed.
  std::int64_t ReadEeprom(std::span<std::uint8_t> buffer, std::uint32_t offset, std::uint64_t count,
                          std::uint32_t trap_address);
  bool WriteEeprom(const std::uint8_t* source, std::uint32_t offset, std::uint64_t count, std::uint32_t trap_address);

  const TrapState& state() const { return state_; }

 private:
  using Words = std::initializer_list<std::pair<std::uint32_t, std::uint32_t>>;  // offset from T, value
  // The parameter words in ascending offset order, then the command; then waits for bit 0 of the
  // command word. polls: how many further reads before giving up.
  bool RunTrapCommand(Words parameters, std::uint32_t command, int polls);
  // Right after the command word: reads the command word at t until bit 0 is set, at most polls
  // further times after the first.
  bool PollUntilDone(std::uint32_t t, int polls);

  TargetMemory& memory_;
  TrapState& state_;
  const Settings& settings_;
  TargetMemoryDeps d_;
  TrapSource* source_ = nullptr;
};

}  // namespace tevarro
