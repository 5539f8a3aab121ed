// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Register access to the parallel port: the primitive every parallel and JTAG protocol sits on.
// A backend does these few things; the handshakes live above it.
#include <cstdint>
#include <string>

#include "shell/message.h"

namespace tevarro {

class PortIo {
 public:
  virtual ~PortIo() = default;
  // Reads one byte at an I/O address.
  virtual std::uint8_t PortIn(std::uint16_t address) = 0;
  // Writes one byte at an I/O address.
  virtual void PortOut(std::uint16_t address, std::uint8_t value) = 0;
  // The permission step over base..base+2 and extended_base..extended_base+2: every part is
  // attempted; false with the reason (and what to do about it) in error.
  virtual bool OpenPortAccess(std::uint16_t base, std::uint16_t extended_base, Message& error) = 0;
  // Gives the permission back, again attempting every part; false when one failed.
  virtual bool ClosePortAccess(std::uint16_t base, std::uint16_t extended_base) = 0;
  // Whether the permission step must run around each operation.
  virtual bool NeedsPermission() const = 0;
  // The base the operations address from now on; backends that map addresses to registers
  // (ppdev, the simulated port) take it here.
  virtual void SetBase(std::uint16_t base) { (void)base; }
  // What serves the port, for messages and the configuration page ("/dev/parport0", ...).
  virtual Message Description() const { return {}; }
};

// The platform family text the parallel and JTAG operations test: "Windows NT o superior" when
// the port needs the permission step around each operation, empty otherwise.
std::string GetWindowsFamily(const PortIo* port);

}  // namespace tevarro
