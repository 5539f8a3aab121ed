// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Register access to the parallel port: the primitive every parallel and JTAG protocol sits on.
#include <cstdint>
#include <string>

namespace tevarro {

class PortIo {
 public:
  virtual ~PortIo() = default;
  // Reads one byte at an I/O address.
  virtual std::uint8_t PortIn(std::uint16_t address) = 0;
  // Writes one byte at an I/O address.
  virtual void PortOut(std::uint16_t address, std::uint8_t value) = 0;
  // Obtains access to the port ranges; false with the reason.
  virtual bool OpenPortAccess(std::string& error) = 0;
  virtual void ClosePortAccess() = 0;
  // Whether OpenPortAccess must run around each operation (direct register access does).
  virtual bool NeedsPermission() const = 0;
};

// The platform family text the parallel and JTAG operations test: "Windows NT o superior" when
// the port needs the permission step around each operation, empty otherwise.
std::string GetWindowsFamily(const PortIo* port);

}  // namespace tevarro
