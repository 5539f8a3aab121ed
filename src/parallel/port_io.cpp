// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel/port_io.h"

namespace tevarro {

std::string GetWindowsFamily(const PortIo* port) {
  // The operations keep one code path: they ask for permission when this text says so, and on
  // Linux only the direct register backend needs it.
  return port != nullptr && port->NeedsPermission() ? "Windows NT o superior" : "";
}

}  // namespace tevarro
