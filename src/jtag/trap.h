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
#include "shell/message.h"
#include "shell/operation.h"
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

  // Loads the routine at trap_address and starts it through the DCU, unless that was done in this
  // run. A missing or unusable trap.bin and a short write are logged and given in failure; a DCU
  // that does not start the routine fails with failure left empty.
  bool LoadTrap(std::uint32_t trap_address, Message* failure = nullptr);
  bool EraseBlock(std::uint32_t chip_start, std::uint32_t block_address, std::uint8_t erasure_mode);
  bool EraseChip(std::uint32_t chip_start);
  bool ProgramFlash(std::uint32_t destination, std::uint32_t chip_start, std::uint32_t trap_address,
                    const std::uint8_t* source, std::uint64_t count, std::uint64_t progress_offset);
  // Bytes read, or -1 when the trap command failed.
  std::int64_t ReadEeprom(std::span<std::uint8_t> buffer, std::uint32_t offset, std::uint64_t count,
                          std::uint32_t trap_address, BlockStop* stop = nullptr);
  // stop: polled while the bytes are staged in the trap's buffer, before the EEPROM is touched.
  bool WriteEeprom(const std::uint8_t* source, std::uint32_t offset, std::uint64_t count, std::uint32_t trap_address,
                   BlockStop* stop = nullptr);

  const TrapState& state() const { return state_; }
  // Why the last trap command failed, naming the command and its address (already logged); empty
  // after a command that worked, or when the failure came before the command was written.
  const Message& last_failure() const { return last_failure_; }

 private:
  using Words = std::initializer_list<std::pair<std::uint32_t, std::uint32_t>>;  // offset from T, value
  // What a command is and where it works, for the message when it fails.
  struct CommandName {
    OwnText name;
    std::string address;
  };
  // The parameter words in ascending offset order, then the command; then waits for bit 0 of the
  // command word. polls: how many further reads before giving up.
  bool RunTrapCommand(const CommandName& what, Words parameters, std::uint32_t command, int polls);
  // Right after the command word: reads the command word at t until bit 0 is set, at most polls
  // further times after the first.
  bool PollUntilDone(const CommandName& what, std::uint32_t t, int polls);
  void Fail(const Message& why);

  TargetMemory& memory_;
  TrapState& state_;
  const Settings& settings_;
  TargetMemoryDeps d_;
  TrapSource* source_ = nullptr;
  Message last_failure_;
};

// Inside a JTAG frame, the start every trap operation makes: the DCU status read, then the trap
// loaded, each failure logged and reported; the closing status read when it goes out of scope
// (only when the first one worked).
class TrapSession {
 public:
  TrapSession(TargetMemory& memory, Trap& trap, LogView& log, OperationContext& ctx, Result& result);
  ~TrapSession();
  TrapSession(const TrapSession&) = delete;
  TrapSession& operator=(const TrapSession&) = delete;
  // The status read and the trap load both worked: the work may start.
  bool ready() const { return ready_; }

 private:
  TargetMemory& memory_;
  bool status_read_ = false;
  bool ready_ = false;
};

// The DCU status read that opens and closes every trap operation; a failure is logged and reported.
bool ReadDcuStatus(TargetMemory& memory, LogView& log, OperationContext& ctx, Result& result);

}  // namespace tevarro
