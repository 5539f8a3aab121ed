// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simulated_parallel_port.h"

#include <algorithm>

#include "sim/lpt_pins.h"

namespace tevarro::sim {

namespace {

using lpt_pins::Line;
using lpt_pins::PinOf;

// Looked up once: the port's every access goes through these.
constexpr lpt_pins::Pin kStrobe = PinOf(Line::Strobe), kAutoFeed = PinOf(Line::AutoFeed), kInit = PinOf(Line::Init),
                        kSelectIn = PinOf(Line::SelectIn), kFault = PinOf(Line::Fault), kSelect = PinOf(Line::Select),
                        kPaperError = PinOf(Line::PaperError), kAck = PinOf(Line::Ack), kBusy = PinOf(Line::Busy);

}  // namespace

// lock_ is never null: without a mutex from outside it points to own_lock_, so every method can
// lock unconditionally. A mutex passed in must outlive the port.
SimulatedParallelPort::SimulatedParallelPort(std::mutex* lock) : lock_(lock != nullptr ? lock : &own_lock_) {}

void SimulatedParallelPort::Attach(ParallelPeripheral* peripheral) {
  std::lock_guard guard(*lock_);
  // Only the pointer is kept, so the peripheral must outlive its attachment. It is not told the
  // present levels; it first hears of them at the next data or control write.
  peripherals_.push_back(peripheral);
}

void SimulatedParallelPort::Detach(ParallelPeripheral* peripheral) {
  std::lock_guard guard(*lock_);
  // Removes every entry for this pointer and keeps the order of the rest, which decides whose
  // status lines win.
  peripherals_.erase(std::remove(peripherals_.begin(), peripherals_.end(), peripheral), peripherals_.end());
}

void SimulatedParallelPort::SetBase(std::uint16_t base) {
  std::lock_guard guard(*lock_);
  base_ = base;
}

// The caller holds the lock. The initializer of lines_ also calls this, so data_ and control_ must
// stay declared before lines_.
HostLines SimulatedParallelPort::LinesLocked() const {
  HostLines lines;
  lines.data = data_;
  lines.strobe_n = lpt_pins::LineLevel(kStrobe, control_);
  lines.autofd_n = lpt_pins::LineLevel(kAutoFeed, control_);
  lines.init_n = lpt_pins::LineLevel(kInit, control_);
  lines.selectin_n = lpt_pins::LineLevel(kSelectIn, control_);
  lines.data_is_input = (control_ & lpt_pins::kControlDataInput) != 0;
  return lines;
}

void SimulatedParallelPort::NotifyLocked() {
  // Kept between writes: a JTAG clock is three data writes, and the control lines stay put.
  lines_ = LinesLocked();
  // Runs with the lock held, so a peripheral that called back into PortIn or PortOut here would
  // deadlock.
  for (auto* p : peripherals_) p->OnHostLines(lines_);
}

// Refreshes the data byte alone and relies on lines_ for the control levels, so every change of
// control_ has to go through NotifyLocked.
void SimulatedParallelPort::NotifyDataLocked() {
  lines_.data = data_;
  for (auto* p : peripherals_) p->OnHostLines(lines_);
}

void SimulatedParallelPort::SetFaults(const ParallelPortFaults& faults) {
  std::lock_guard guard(*lock_);
  faults_ = faults;
}

std::uint8_t SimulatedParallelPort::PortIn(std::uint16_t address) {
  std::lock_guard guard(*lock_);
  // Counted before the fault check, so accesses to a dead port count too.
  ++reads_;
  // An I/O read that no device answers finds the bus lines pulled high.
  if (faults_.dead) return 0xFF;
  // The subtraction is done in int, so an address below the base goes negative instead of
  // wrapping: 0x377 with base 0x378 gives -1 and matches no register.
  const int offset = address - base_;
  switch (offset) {
    case lpt_pins::kData:
      // With the direction bit set nothing drives the lines from this side; nobody drives them
      // from the other either, so they float high.
      return (control_ & lpt_pins::kControlDataInput) != 0 ? 0xFF : data_;
    case lpt_pins::kStatus: {
      // Starts from the idle levels at each read, so a line no peripheral sets reads as idle and
      // nothing lingers from an earlier read.
      PeripheralLines lines;
      for (auto* p : peripherals_) p->DriveStatus(lines);
      return static_cast<std::uint8_t>(
          lpt_pins::kStatusUnwired | lpt_pins::RegisterBit(kFault, lines.fault_n) |
          lpt_pins::RegisterBit(kSelect, lines.select) | lpt_pins::RegisterBit(kPaperError, lines.paper_error) |
          lpt_pins::RegisterBit(kAck, lines.ack_n) | lpt_pins::RegisterBit(kBusy, lines.busy));
    }
    case lpt_pins::kControl:
      // The port reads back what was last written.
      return control_;
    case lpt_pins::kExtendedControl:
      return extended_control_;
    default:
      return 0xFF;  // no register there
  }
}

void SimulatedParallelPort::PortOut(std::uint16_t address, std::uint8_t value) {
  std::lock_guard guard(*lock_);
  ++writes_;
  // The registers keep their old values too, and these read back once the fault is cleared.
  if (faults_.dead) return;
  const int offset = address - base_;
  switch (offset) {
    case lpt_pins::kData:
      data_ = value;
      // Peripherals are called even when the value is unchanged, so finding edges is left to them.
      NotifyDataLocked();
      break;
    case lpt_pins::kControl:
      control_ = value;
      NotifyLocked();
      break;
    case lpt_pins::kExtendedControl:
      // Stored for reading back only; it moves no line, so no peripheral is called.
      extended_control_ = value;
      break;
    default:
      break;
  }
}

HostLines SimulatedParallelPort::host_lines() const {
  std::lock_guard guard(*lock_);
  return LinesLocked();
}

std::uint8_t SimulatedParallelPort::control_register() const {
  std::lock_guard guard(*lock_);
  return control_;
}

std::uint8_t SimulatedParallelPort::extended_control_register() const {
  std::lock_guard guard(*lock_);
  return extended_control_;
}

std::uint64_t SimulatedParallelPort::reads() const {
  std::lock_guard guard(*lock_);
  return reads_;
}

std::uint64_t SimulatedParallelPort::writes() const {
  std::lock_guard guard(*lock_);
  return writes_;
}

}  // namespace tevarro::sim
