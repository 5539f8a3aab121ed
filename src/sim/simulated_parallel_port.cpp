// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simulated_parallel_port.h"

#include <algorithm>

#include "parallel/port_registers.h"

namespace tevarro::sim {

namespace {

// Status bits 0 to 2 are not wired to the connector; an unconnected input reads as 1.
constexpr std::uint8_t kUnwiredStatusBits = 0x07;

bool Level(std::uint8_t mask, std::uint8_t control) {
  return lpt::LineLevel(*lpt::FindSignal(lpt::kControl, mask), control);
}

std::uint8_t StatusBit(std::uint8_t mask, bool line_high) {
  return lpt::RegisterBit(*lpt::FindSignal(lpt::kStatus, mask), line_high);
}

}  // namespace

SimulatedParallelPort::SimulatedParallelPort(std::mutex* lock) : lock_(lock != nullptr ? lock : &own_lock_) {}

void SimulatedParallelPort::Attach(ParallelPeripheral* peripheral) {
  std::lock_guard guard(*lock_);
  peripherals_.push_back(peripheral);
}

void SimulatedParallelPort::Detach(ParallelPeripheral* peripheral) {
  std::lock_guard guard(*lock_);
  peripherals_.erase(std::remove(peripherals_.begin(), peripherals_.end(), peripheral), peripherals_.end());
}

void SimulatedParallelPort::SetBase(std::uint16_t base) {
  std::lock_guard guard(*lock_);
  base_ = base;
}

HostLines SimulatedParallelPort::LinesLocked() const {
  HostLines lines;
  lines.data = data_;
  lines.strobe_n = Level(lpt::control::kStrobe, control_);
  lines.autofd_n = Level(lpt::control::kAutoFeed, control_);
  lines.init_n = Level(lpt::control::kInit, control_);
  lines.selectin_n = Level(lpt::control::kSelectIn, control_);
  lines.data_is_input = (control_ & lpt::control::kDirection) != 0;
  return lines;
}

void SimulatedParallelPort::NotifyLocked() {
  const HostLines lines = LinesLocked();
  for (auto* p : peripherals_) p->OnHostLines(lines);
}

std::uint8_t SimulatedParallelPort::PortIn(std::uint16_t address) {
  std::lock_guard guard(*lock_);
  ++reads_;
  const int offset = address - base_;
  switch (offset) {
    case lpt::kData:
      // With the direction bit set nothing drives the lines from this side; nobody drives them
      // from the other either, so they float high.
      return (control_ & lpt::control::kDirection) != 0 ? 0xFF : data_;
    case lpt::kStatus: {
      PeripheralLines lines;
      for (auto* p : peripherals_) p->DriveStatus(lines);
      return static_cast<std::uint8_t>(kUnwiredStatusBits | StatusBit(lpt::status::kFault, lines.fault_n) |
                                       StatusBit(lpt::status::kSelect, lines.select) |
                                       StatusBit(lpt::status::kPaperError, lines.paper_error) |
                                       StatusBit(lpt::status::kAck, lines.ack_n) |
                                       StatusBit(lpt::status::kBusy, lines.busy));
    }
    case lpt::kControl:
      // The port reads back what was last written.
      return control_;
    case lpt::kExtendedControl:
      return extended_control_;
    default:
      return 0xFF;  // no register there
  }
}

void SimulatedParallelPort::PortOut(std::uint16_t address, std::uint8_t value) {
  std::lock_guard guard(*lock_);
  ++writes_;
  const int offset = address - base_;
  switch (offset) {
    case lpt::kData:
      data_ = value;
      NotifyLocked();
      break;
    case lpt::kControl:
      control_ = value;
      NotifyLocked();
      break;
    case lpt::kExtendedControl:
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
