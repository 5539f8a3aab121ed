// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port as the bench sees it: the device is there, this user may open it, no other
// program holds it, and it opens with the configured line settings. A port the program has open
// already is only looked at; a closed one is opened, and stays open for what comes next.
#include <cstdint>

#include "serial/serial_device_probe.h"
#include "serial/serial_port.h"
#include "shell/operation.h"

namespace tevarro {

struct SerialPortCheckRequest {
  // The device (port_name) and the line settings it is to work with.
  SerialParameters parameters;
};

enum class SerialPortFinding : std::uint8_t {
  Open,                 // open with the line settings
  OpenButShared,        // open, but other programs have it open too
  NoPortChosen,
  NotFound,
  NotASerialPort,
  GroupNotInThisLogin,  // the user joined the owning group after this login began
  NoPermission,         // the user is not in the owning group
  RootOnly,             // only root may open it: no group to join
  HeldByAnother,        // another program has it (the device is not opened to find out more)
  OpenFailed,           // it would not open with these settings
};

struct SerialPortCheckResult : Result {
  SerialPortFinding finding = SerialPortFinding::NoPortChosen;
  SerialDeviceFacts facts;
  // OpenFailed, and the open failures that named a reason: what the port said.
  OpenError open_error;
  // The check opened the port (it was closed).
  bool opened = false;
};

// port: the session's serial port (null: a host without one). Counts in ports; Done for Open and
// OpenButShared.
SerialPortCheckResult CheckSerialPort(const SerialPortCheckRequest& request, SerialDeviceProbe& probe, SerialPort* port,
                                      OperationContext& ctx);

}  // namespace tevarro
