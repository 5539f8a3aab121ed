// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decoder's processor as the JTAG cable sees it: an IEEE 1149.1 TAP with a 5-bit instruction
// register and the identification register, and behind the link instruction the DCU's debug link
// with target memory, the DCU registers, the two flash chips and a native emulation of the trap
// routine's command block. A peripheral on the simulated parallel port; deterministic.
#include <cstdint>
#include <vector>

#include "sim/decoder_memories.h"
#include "sim/flash_chip.h"
#include "sim/simulated_parallel_port.h"

namespace tevarro::sim {

enum class JtagProcessor { Sti5510, Sti5512, Unknown, None };

// Switches that make the target misbehave, for tests of the driver's error paths.
struct JtagTargetFaults {
  JtagProcessor processor = JtagProcessor::Sti5510;  // None: nothing drives TDO (it floats high)
  bool tdo_stuck_high = false;      // TDO reads 1 whatever the target does
  bool tdo_stuck_low = false;       // TDO reads 0 whatever the target does
  int dropped_acknowledges = 0;     // the next N data packets from the PC are neither acknowledged nor taken
  bool sending_at_drain = false;    // the target never stops sending, so every drain gives up
  bool trap_never_completes = false;  // trap commands are taken but never report done
  int failing_erases = 0;           // the next N block erases leave the block as it was and never finish
  int bit_flips_on_read = 0;        // the next N block reads of flash come back with one bit flipped
  int short_block_length = 0;       // when not 0, every other read block is answered with this length
  std::uint8_t full_block_length_byte = 0;  // the length byte of a full block (0..3 all mean 256)
};

// What the target counted, for tests and benchmarks.
struct JtagTargetStats {
  std::uint64_t clocks = 0;          // TCK rising edges
  std::uint64_t link_bytes_in = 0;   // data bytes taken from the PC
  std::uint64_t link_bytes_out = 0;  // data bytes sent to the PC
  int trap_commands = 0;
  int trap_loads = 0;                // DCU starts with a valid routine installed
};

// The memory map of the simulated decoder.
inline constexpr std::uint32_t kSimRamBase = 0x40000000;
inline constexpr std::uint32_t kSimRamAlias = 0xC0000000;  // the same RAM, as the trap addresses use it
inline constexpr std::uint32_t kSimFrameBase = 0xC00D0000;  // the frame buffer, inside the alias
inline constexpr std::uint32_t kSimFlash1Base = 0x7FE00000;
inline constexpr std::uint32_t kSimFlash2Base = 0x60000000;
inline constexpr std::uint32_t kSimCommandBlock = 0x40000100;  // T, where the trap expects commands

// The placeholder the simulator hands over as its trap routine (696 bytes, marked): only this
// target accepts it, and the real-hardware lookup refuses it.
std::vector<std::uint8_t> SimulatedTrapImage();

class JtagTarget final : public ParallelPeripheral {
 public:
  // memories: the decoder's. The simulated port calls in under the decoder's lock, the one the
  // service monitor's thread takes, so the target touches them freely.
  explicit JtagTarget(DecoderMemories& memories);

  void OnHostLines(const HostLines& lines) override;
  void DriveStatus(PeripheralLines& lines) override;

  JtagTargetFaults faults;
  const JtagTargetStats& stats() const { return stats_; }
  // Whether the trap routine is installed and running (until the next TAP reset by the reset line).
  bool trap_running() const { return trap_running_; }
  FlashChip& flash1() { return flash1_; }
  FlashChip& flash2() { return flash2_; }

 private:
  enum class Tap : std::uint8_t {
    TestLogicReset, RunTestIdle, SelectDrScan, CaptureDr, ShiftDr, Exit1Dr, PauseDr, Exit2Dr, UpdateDr,
    SelectIrScan, CaptureIr, ShiftIr, Exit1Ir, PauseIr, Exit2Ir, UpdateIr,
  };
  void RisingEdge(bool tms, bool tdi);
  void ResetLink();
  // One clock of the debug link: takes TDI, returns the next TDO bit.
  bool LinkStep(bool tdi);
  void OnHostByte(std::uint8_t byte);
  void QueueResponse(const std::vector<std::uint8_t>& bytes);
  bool NextOutputBit();

  // Target memory.
  std::uint8_t ReadByte(std::uint32_t address);
  void Write(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
  std::uint32_t Word(std::uint32_t address);
  void RunTrapCommand();
  std::uint8_t* RamByte(std::uint32_t address);

  DecoderMemories& memories_;
  FlashChip flash1_;
  FlashChip flash2_;
  JtagTargetStats stats_;

  // Pins and TAP.
  bool tck_ = false;
  bool dcu_line_ = false;
  bool tdo_ = false;
  Tap state_ = Tap::TestLogicReset;
  std::uint32_t ir_ = 0x02;
  std::uint32_t ir_shift_ = 0;
  std::uint32_t dr_shift_ = 0;

  // Link receiver: 0 idle, 1 one start bit seen, 2..9 data bits, 10 the stop bit.
  int rx_phase_ = 0;
  std::uint8_t rx_byte_ = 0;
  bool rx_dropped_ = false;
  int idle_clocks_ = 0;
  // Link transmitter: the acknowledge being sent, then idle zeros, then data packets.
  int ack_phase_ = 0;
  std::vector<std::uint8_t> tx_bytes_;
  std::size_t tx_index_ = 0;
  int tx_bit_ = 0;
  int tx_leading_zeros_ = 0;
  // Request parser.
  std::vector<std::uint8_t> request_;
  std::size_t request_length_ = 0;  // bytes the current request needs in all, 0 before its first byte
  int read_requests_ = 0;

  // DCU and trap.
  std::uint32_t dcu_control_ = 0;
  bool trap_running_ = false;
  std::uint8_t vectors_[256] = {};  // 0x80000000..0x800000FF
};

}  // namespace tevarro::sim
