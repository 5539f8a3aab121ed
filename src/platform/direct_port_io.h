// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Direct register access (x86 only): ioperm of the port's two ranges is the permission step,
// then every access is one in/out instruction. Needs root or CAP_SYS_RAWIO, and a kernel that
// is not in lockdown.
#include <cstdint>
#include <memory>
#include <string>

#include "parallel/port_io.h"

namespace tevarro {

// The operating-system calls of direct access; tests substitute them.
class IoPortSystem {
 public:
  virtual ~IoPortSystem() = default;
  // ioperm(from, count, on): 0, or the errno value of the failure.
  virtual int IoPerm(unsigned long from, unsigned long count, bool on) = 0;
  // Whether the kernel's lockdown is in force (it refuses I/O-port access even to root).
  virtual bool KernelLockedDown() = 0;
  virtual std::uint8_t In(std::uint16_t address) = 0;
  virtual void Out(std::uint16_t address, std::uint8_t value) = 0;
};

// The real calls; nullptr where the processor has no I/O ports.
std::unique_ptr<IoPortSystem> CreateSystemIoPorts();

class DirectPortIo final : public PortIo {
 public:
  explicit DirectPortIo(IoPortSystem& system) : system_(system) {}

  // Without the permission an in/out instruction kills the process: outside an operation reads
  // give 0xFF and writes are dropped, as on a port that is not there.
  std::uint8_t PortIn(std::uint16_t address) override { return granted_ ? system_.In(address) : 0xFF; }
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    if (granted_) system_.Out(address, value);
  }
  bool OpenPortAccess(std::uint16_t base, std::uint16_t extended_base, Message& error) override;
  bool ClosePortAccess(std::uint16_t base, std::uint16_t extended_base) override;
  bool NeedsPermission() const override { return true; }
  void SetBase(std::uint16_t base) override { base_ = base; }
  Message Description() const override;

 private:
  Message Reason(int error_number, std::uint16_t base);

  IoPortSystem& system_;
  std::uint16_t base_ = 0x378;
  bool granted_ = false;
};

}  // namespace tevarro
