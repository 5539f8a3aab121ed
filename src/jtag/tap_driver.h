// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bit-level JTAG driver: one clock at a time on the data register, TDO read on the status
// register, the DCU reset line, the TAP reset and the instruction scan.
#include <cstdint>
#include <optional>
#include <string_view>

#include "parallel/port_access.h"
#include "shell/log_view.h"
#include "shell/message.h"
#include "shell/settings.h"

namespace tevarro {

class TapDriver {
 public:
  TapDriver(PortAccess& port, const Settings& settings) : port_(port), settings_(settings) {}

  // One TCK period: TCK down with the new TMS and TDI in one write, TDO read when sampled, TCK
  // up. Returns TDO as sampled before the rising edge (false without sampling). TCK is left high:
  // the next clock lowers it, or ParkClock does at the end of a sequence.
  bool JtagClock(bool tms, bool tdi, bool sample);
  // Brings TCK down after the last clock of a sequence, the other lines unchanged; nothing when
  // TCK is low already. SetDcuReset, ReadIdcode, StartJtag and every debug-link request end with it.
  void ParkClock();
  // Sets the DCU reset line; the new level goes out with one clock of TMS 0, TCK left low.
  void SetDcuReset(bool level);
  // Test-Logic-Reset, then Run-Test/Idle.
  void TapReset();
  // From Run-Test/Idle: shifts length bits of value into the instruction register and ends in
  // Update-IR; returns the bits shifted out, the first in bit 0.
  std::uint32_t ShiftIR(int length, std::uint32_t value);
  // The frame around every JTAG operation.
  void StartJtag(LogView& log);
  void EndJtag(LogView& log);
  // The 32-bit identification code; the TAP is left in Update-DR.
  std::uint32_t ReadIdcode();

  bool link_mode() const { return link_mode_; }
  void set_link_mode(bool on) { link_mode_ = on; }
  bool dcu_reset() const { return dcu_reset_; }
  PortAccess& port() { return port_; }

 private:
  PortAccess& port_;
  const Settings& settings_;
  std::optional<std::uint8_t> last_written_;  // TCK included; unknown at start and after a reset-line change
  bool dcu_reset_ = false;
  bool link_mode_ = false;
};

// The texts "Código de la CPU" logs after the code: the processor, or why none was recognised.
Message CpuTypeLine(std::uint32_t idcode);
// The processor a code identifies ("STi5510", "STi5512"); empty for any other code.
std::string_view ProcessorName(std::uint32_t idcode);

}  // namespace tevarro
