// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Linux ppdev backend: /dev/parportN, claimed for one operation (no root; the device's group,
// lp on Debian). The
// registers map onto its ioctls: data to PPWDATA/PPRDATA, status to PPRSTATUS (the raw byte,
// Busy inverted as in hardware), control writes to PPWCONTROL (low four bits) and PPDATADIR
// (the direction bit), control reads to the value last written (the kernel keeps only a copy).
// The extended control register cannot be reached: the kernel keeps the port in PS/2 mode on
// claim, so that write is skipped.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "parallel/port_io.h"

namespace tevarro {

// The operating-system calls of the ppdev backend; tests substitute them.
class PpdevSystem {
 public:
  virtual ~PpdevSystem() = default;
  // open(path, O_RDWR): the descriptor, or -1 with the errno value in error_number.
  virtual int Open(const std::string& path, int& error_number) = 0;
  // ioctl(fd, request, arg): 0, or the errno value of the failure.
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual void Close(int fd) = 0;
  // The group that owns the device node at path, by name (its number when it has none); empty
  // when the node cannot be examined.
  virtual std::string DeviceGroup(const std::string& path) = 0;
};

std::unique_ptr<PpdevSystem> CreateSystemPpdev();

class PpdevPortIo final : public PortIo {
 public:
  PpdevPortIo(PpdevSystem& system, std::string device);
  ~PpdevPortIo() override;

  std::uint8_t PortIn(std::uint16_t address) override;
  void PortOut(std::uint16_t address, std::uint8_t value) override;
  // Opens and claims the device for one operation (the ranges are the kernel's business).
  bool OpenPortAccess(std::uint16_t base, std::uint16_t extended_base, Message& error) override;
  // Releases and closes it, so that other programs (lp, a printer) can use the port meanwhile.
  bool ClosePortAccess(std::uint16_t base, std::uint16_t extended_base) override;
  bool NeedsPermission() const override { return true; }
  void SetBase(std::uint16_t base) override { base_ = base; }
  Message Description() const override { return Message::Raw(device_); }

  const std::string& device() const { return device_; }

 private:
  Message Reason(int error_number) const;

  PpdevSystem& system_;
  std::string device_;
  std::uint16_t base_ = 0x378;
  int fd_ = -1;
  std::uint8_t control_ = 0x0C;
};

// The /dev/parportN whose /proc/sys/dev/parport/parportN/base-addr names base, looked up under
// the given roots ("/proc" and "/dev" on a real system).
std::optional<std::string> FindPpdevDevice(const std::string& proc_root, const std::string& dev_root,
                                           std::uint16_t base);

}  // namespace tevarro
