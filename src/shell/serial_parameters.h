// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The six serial parameters the configuration page sets, and a port as the system lists it. They
// are values of the configuration; opening a port with them is the serial layer's business.
#include <string>

namespace tevarro {

enum class Parity { None, Even, Odd, Mark, Space };
enum class FlowControl { None, Software, Hardware };

// The six user parameters. Fixed ones (DTR on, RTS by flow control, 2048-byte buffers) are the
// port implementation's business.
struct SerialParameters {
  std::string port_name;
  int baud = 9600;
  int data_bits = 7;
  Parity parity = Parity::Odd;
  int stop_bits = 1;
  FlowControl flow = FlowControl::Software;
};

struct SerialPortInfo {
  std::string name;         // device path, e.g. /dev/ttyUSB0
  std::string description;  // e.g. the adapter's maker and product, may be empty
  // The device's /dev/serial/by-id name, which stays the same whatever order the adapters were
  // plugged in; empty when it has none (a built-in port, a pseudo-terminal).
  std::string by_id;
};

}  // namespace tevarro
