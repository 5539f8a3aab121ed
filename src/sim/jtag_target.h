// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decoder's processor as the JTAG cable sees it: an IEEE 1149.1 TAP with a 5-bit instruction
// register, the identification register and the bypass register, and behind the link instruction
// the DCU's debug link (dcu_link.h) into the processor's address space (decoder_bus.h) and the
// trap routine (trap_routine.h). A peripheral on the simulated parallel port; deterministic.
// Everything it knows of the wire it states itself (jtag_wiring.h, sti55xx.h).
#include <cstdint>
#include <vector>

#include "sim/dcu_link.h"
#include "sim/decoder_bus.h"
#include "sim/decoder_memories.h"
#include "sim/flash_chip.h"
#include "sim/jtag_target_faults.h"
#include "sim/simulated_parallel_port.h"
#include "sim/tap_state.h"
#include "sim/trap_routine.h"

namespace tevarro::sim {

class JtagTarget final : public ParallelPeripheral {
 public:
  // memories: the decoder's. The simulated port calls in under the decoder's lock, the one the
  // service monitor's thread takes, so the target touches them freely.
  explicit JtagTarget(DecoderMemories& memories);

  void OnHostLines(const HostLines& lines) override;
  void DriveStatus(PeripheralLines& lines) override;

  // Read at each port access; set them while no operation runs.
  JtagTargetFaults faults;
  const JtagTargetStats& stats() const { return stats_; }
  // Whether the trap routine is installed and running. It survives the reset line: that holds
  // the test logic, not the processor, which goes on running the routine.
  bool trap_running() const { return bus_.trap().running(); }
  FlashChip& flash1() { return bus_.flash1(); }
  FlashChip& flash2() { return bus_.flash2(); }

 private:
  // What the selected data register is.
  enum class DataRegister { Idcode, Link, Bypass };

  void RisingEdge(bool tms, bool tdi);
  void HoldInReset();
  DataRegister Selected() const;
  std::uint32_t Idcode() const;
  // The second device of a two-device chain, between the processor's TDO and the cable's.
  bool SecondDeviceEdge(bool tms, bool from_processor);

  JtagTargetStats stats_;
  DecoderBus bus_;
  DcuLink link_;

  // Pins.
  bool tck_ = false;
  bool dcu_line_ = false;
  bool tdo_ = false;       // what reaches the cable's TDO now
  bool tdo_next_ = false;  // what it becomes when TCK falls
  std::uint32_t noise_ = 0x2545F491;  // tdo_unstable's generator: the same flips on every run

  // The processor's TAP.
  TapState state_ = TapState::TestLogicReset;
  std::uint32_t ir_ = 0;
  std::uint32_t ir_shift_ = 0;
  std::uint32_t dr_shift_ = 0;
  bool bypass_ = false;
  bool processor_tdo_ = false;  // what the processor drives on its own TDO now

  // The second device: a 4-bit instruction register, and only the bypass register behind it.
  TapState state2_ = TapState::TestLogicReset;
  std::uint32_t ir2_ = 0;
  bool bypass2_ = false;
};

}  // namespace tevarro::sim
