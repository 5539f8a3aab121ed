// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial device's facts as Linux gives them: the node's type and group from stat, this
// user's access from access(2), the group database and this login's groups, and the other
// programs that have it open, from their open files under /proc and the UUCP lock files.
#include <string>
#include <vector>

#include "serial/serial_device_probe.h"

namespace tevarro {

class SystemSerialProbe final : public SerialDeviceProbe {
 public:
  // The real /proc and lock folders.
  SystemSerialProbe();
  // Other roots, for tests.
  SystemSerialProbe(std::string proc_root, std::vector<std::string> lock_dirs);

  // A name without a folder ("ttyUSB0") is looked for in /dev, as the serial port opens it.
  SerialDeviceFacts Inspect(const std::string& path) override;

 private:
  std::string proc_root_;
  std::vector<std::string> lock_dirs_;
};

}  // namespace tevarro
