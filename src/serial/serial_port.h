// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port as the core needs it. platform/ implements it with QSerialPort; sim/ offers the
// simulated decoder in process, and the command line and tests may use either.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/message.h"
#include "shell/serial_parameters.h"

namespace tevarro {

// Why an open failed, as the system reported it. Each reason has one message that says what to
// do (OpenFailureText); nothing reads the system's wording to decide.
enum class OpenFailure {
  None,
  NotFound,        // no such device: cable or adapter unplugged, or a mistyped name
  NotASerialPort,  // the path exists but is not a character device
  Permission,      // the user may not open it (group membership)
  InUse,           // another program holds it
  Other,
};

struct OpenError {
  OpenFailure reason = OpenFailure::None;
  std::string device;       // the device path that was tried
  std::string group;        // Permission: the group that owns the device, when known
  std::string system_text;  // the system's own words, shown as detail
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the port with the given parameters; false with the reason on failure.
  virtual bool Open(const SerialParameters& parameters, OpenError& error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Applies parameters to an open port (or remembers them for the next open).
  virtual bool Configure(const SerialParameters& parameters, Message& error) = 0;
  // Writes the bytes as they are; false with the reason on failure.
  virtual bool Write(std::string_view bytes, Message& error) = 0;
  // Called on the user-interface thread with each chunk of received characters.
  virtual void SetReceiveHandler(std::function<void(std::string_view)> handler) = 0;
  // The ports present on the system, sorted by name.
  virtual std::vector<SerialPortInfo> AvailablePorts() const = 0;
  // Called on the user-interface thread when an open port fails for good (the device was
  // removed, the other side hung up); the port is closed by then. The message says what happened.
  virtual void SetErrorHandler(std::function<void(const Message& message)> handler) { (void)handler; }
};

// The message of a failed open: what went wrong with which port, and what to do about it.
Message OpenFailureText(const OpenError& error);

// Opens port; on failure, message is the failure's text (for hosts that only show it).
bool OpenOrExplain(SerialPort& port, const SerialParameters& parameters, Message& message);

}  // namespace tevarro
