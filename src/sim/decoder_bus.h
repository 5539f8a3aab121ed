// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The processor's address space as a debug-link request reaches it: target RAM (with its alias
// and the frame buffer inside the alias), the two flash chips (read only: the trap programs
// them), the exception vectors, the DCU's status and control registers, and the trap routine the
// DCU starts.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "sim/decoder_memories.h"
#include "sim/flash_chip.h"
#include "sim/jtag_target_faults.h"
#include "sim/trap_routine.h"

namespace tevarro::sim {

// The memory map of the simulated decoder.
inline constexpr std::uint32_t kSimRamBase = 0x40000000;
inline constexpr std::uint32_t kSimRamAlias = 0xC0000000;  // the same RAM, as the trap addresses use it
inline constexpr std::uint32_t kSimFrameBase = 0xC00D0000;  // the frame buffer, inside the alias
inline constexpr std::uint32_t kSimFlash1Base = 0x7FE00000;
inline constexpr std::uint32_t kSimFlash2Base = 0x60000000;
inline constexpr std::uint32_t kSimCommandBlock = 0x40000100;  // T, where the trap expects commands

class DecoderBus {
 public:
  DecoderBus(DecoderMemories& memories, JtagTargetFaults& faults, JtagTargetStats& stats);

  // The answer to a block read: the length byte, then the block; nothing when the DCU does not
  // answer at all.
  std::optional<std::vector<std::uint8_t>> ReadBlock(std::uint32_t address);
  void Write(std::uint32_t address, std::span<const std::uint8_t> bytes);
  bool InFlash(std::uint32_t address) const;

  // Memory as the trap routine reaches it.
  std::uint8_t ReadByte(std::uint32_t address);
  std::uint32_t Word(std::uint32_t address);
  std::uint8_t* RamByte(std::uint32_t address);
  void PutRamWord(std::uint32_t address, std::uint32_t value);
  // The chip starting at address, or nullptr.
  FlashChip* ChipAt(std::uint32_t start);
  std::array<std::uint8_t, 2048>& eeprom() { return memories_.eeprom; }

  FlashChip& flash1() { return flash1_; }
  FlashChip& flash2() { return flash2_; }
  const TrapRoutine& trap() const { return trap_; }

 private:
  void WriteControl(std::uint32_t value);

  DecoderMemories& memories_;
  JtagTargetFaults& faults_;
  JtagTargetStats& stats_;
  FlashChip flash1_;
  FlashChip flash2_;
  TrapRoutine trap_;
  std::array<std::uint8_t, 256> vectors_{};
  std::uint32_t control_ = 0;
  int start_reads_left_ = 0;  // reads of the control word before it shows the routine running
  int read_requests_ = 0;
  // Flipped reads so far of each block address: each flips another bit.
  std::map<std::uint32_t, int> flipped_reads_;
};

}  // namespace tevarro::sim
