// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel/port_access.h"

#include "parallel/port_registers.h"
#include "shell/catalogue_keys.h"

namespace tevarro {

PortAccess::PortAccess(PortIo& io, Clock& clock) : io_(&io), clock_(clock) { io_->SetBase(base_); }

void PortAccess::SetIo(PortIo& io) {
  io_ = &io;
  io_->SetBase(base_);
}

void PortAccess::SetBase(std::uint16_t base) {
  base_ = base;
  io_->SetBase(base_);
}

bool PortAccess::StatusBit(std::uint8_t mask) {
  return (io_->PortIn(static_cast<std::uint16_t>(base_ + lpt::kStatus)) & mask) != 0;
}

void PortAccess::DelayCycles(std::uint32_t n) {
  // The empty asm with the counter as input keeps the optimiser from removing or folding the loop.
  for (std::uint64_t i = 0; i <= n; ++i) asm volatile("" : : "r"(i) : "memory");
}

void PortAccess::DelayMs(std::uint32_t n) {
  const std::uint64_t start = clock_.NowMs();
  while (clock_.NowMs() <= start + n) {
  }
}

bool PortAccess::OpenPortAccess(std::uint16_t base, std::uint16_t extended_base, Message& error) {
  return io_->OpenPortAccess(base, extended_base, error);
}

bool PortAccess::ClosePortAccess(std::uint16_t base, std::uint16_t extended_base) {
  return io_->ClosePortAccess(base, extended_base);
}

PortOperation::PortOperation(PortAccess& port)
    : port_(port), base_(port.base()), extended_base_(port.extended_base()) {
  if (GetWindowsFamily(&port_.io()) != "Windows NT o superior") return;
  Message reason;
  if (port_.OpenPortAccess(base_, extended_base_, reason)) {
    permission_taken_ = true;
    return;
  }
  ok_ = false;
  // The backend's reason says what to do (run as root, modprobe ppdev, join the lp group).
  error_ = Message(Key::PortNotOpened);
  if (!reason.empty()) error_ += Message::Raw("\r\n") + reason;
}

PortOperation::~PortOperation() {
  // The ranges taken at the start, even if the base changed meanwhile.
  if (permission_taken_) port_.ClosePortAccess(base_, extended_base_);
}

}  // namespace tevarro
