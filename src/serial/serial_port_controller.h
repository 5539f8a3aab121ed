// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The session's serial port kept in step with the configuration: opened at start when a port is
// chosen, reopened when the user picks another one, given new line settings as they change. The
// configuration holds the values; this is the one place that drives the port with them.
#include "serial/serial_port.h"
#include "shell/configuration.h"
#include "shell/host.h"

namespace tevarro {

class SerialPortController final {
 public:
  // port may be null: a host without a serial port (a page test, an offline command). Follows
  // the configuration's serial changes from now on.
  SerialPortController(SerialPort* port, Configuration& configuration, DialogHost& dialogs);
  ~SerialPortController();
  SerialPortController(const SerialPortController&) = delete;
  SerialPortController& operator=(const SerialPortController&) = delete;

  // Opens the port with the configuration's parameters when it is closed and a port is chosen;
  // a failure is shown, with what to do about it.
  bool Open();
  bool IsOpen() const { return port_ != nullptr && port_->IsOpen(); }

  // An open port takes the new parameters, or is reopened on the new name.
  void SerialSettingsChanged(bool reopen);
  // The user picked a port: as above when one is open, else it is opened now.
  void SerialPortChosen(bool name_changed);

 private:
  void Reopen();

  SerialPort* port_;
  Configuration& configuration_;
  DialogHost& dialogs_;
  int settings_connection_ = 0;
  int port_connection_ = 0;
};

}  // namespace tevarro
