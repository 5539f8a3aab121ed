// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Port access as the parallel and JTAG operations use it: register reads and writes at the
// configured base, the status-bit test, the two delay primitives, and the frame that holds the
// port permission for exactly one operation.
#include <cstdint>
#include <string>

#include "parallel/port_io.h"
#include "shell/message.h"
#include "shell/timer.h"

namespace tevarro {

class PortAccess {  // one per session, over the chosen backend
 public:
  PortAccess(PortIo& io, Clock& clock);
  // The backend chosen again (configuration page, --lpt); it is told the current base.
  void SetIo(PortIo& io);
  // ParallelBase; the extended block is base + 0x400.
  void SetBase(std::uint16_t base);
  std::uint16_t base() const { return base_; }
  std::uint16_t extended_base() const { return static_cast<std::uint16_t>(base_ + 0x400); }

  std::uint8_t PortIn(std::uint16_t address) { return io_->PortIn(address); }
  void PortOut(std::uint16_t address, std::uint8_t value) { io_->PortOut(address, value); }
  // A fresh read of the status register per call: two tests in one condition are two samples.
  bool StatusBit(std::uint8_t mask);
  // n + 1 iterations of a loop the compiler cannot remove (n = 255 gives 256).
  void DelayCycles(std::uint32_t n);
  // Spins on the injected clock until it passes start + n; DelayMs(0) waits for the next tick.
  void DelayMs(std::uint32_t n);

  // The permission step over the two ranges of base and extended_base; false with the reason.
  bool OpenPortAccess(std::uint16_t base, std::uint16_t extended_base, Message& error);
  // Gives it back; callers ignore the result.
  bool ClosePortAccess(std::uint16_t base, std::uint16_t extended_base);

  Clock& clock() { return clock_; }
  PortIo& io() { return *io_; }

 private:
  PortIo* io_;
  Clock& clock_;
  std::uint16_t base_ = 0x378;
};

// The port permission around every parallel or JTAG operation, taken when GetWindowsFamily says
// so; the destructor gives it back, also on an early return or a stop. The work tabs are not its
// business: they follow the session's busy token, which the operation holds.
class PortOperation {
 public:
  explicit PortOperation(PortAccess& port);
  ~PortOperation();
  PortOperation(const PortOperation&) = delete;
  PortOperation& operator=(const PortOperation&) = delete;

  bool ok() const { return ok_; }  // false: permission refused, the port was not touched
  // What the operation reports when ok() is false: Key::PortNotOpened and the backend's reason.
  const Message& error() const { return error_; }

 private:
  PortAccess& port_;
  std::uint16_t base_;
  std::uint16_t extended_base_;
  bool permission_taken_ = false;
  bool ok_ = true;
  Message error_;
};

}  // namespace tevarro
