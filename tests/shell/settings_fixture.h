// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A data directory for the settings and configuration tests.
#include <string>
#include <vector>

#include "shell/serial_parameters.h"
#include "support/fakes.h"

namespace tevarro::testing {

// The serial ports the configuration tests start with.
inline std::vector<SerialPortInfo> TwoSerialPorts() { return {{"/dev/ttyS0", "built-in", ""}, {"/dev/ttyUSB0", "adapter", ""}}; }

// Writes name.ini in dir with the given UTF-8 text stored as Windows-1252.
void WriteIni(const TempDir& dir, const std::string& name, const std::string& utf8_text);

}  // namespace tevarro::testing
