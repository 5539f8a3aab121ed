// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serial_port_controller.h"

namespace tevarro {

std::string OpenFailureText(const OpenError& e) {
  const std::string& device = e.device;
  switch (e.reason) {
    case OpenFailure::NotFound:
      return "The serial port " + device +
             " does not exist. Check that the cable or the USB adapter is plugged in and that the port name is right.";
    case OpenFailure::NotASerialPort:
      return device + " is not a serial port. Choose a serial device such as /dev/ttyUSB0 or /dev/ttyS0.";
    case OpenFailure::Permission: {
      // Debian and most others give serial devices to dialout; the device's own group is surer.
      const std::string group = e.group.empty() ? "dialout" : e.group;
      return "No permission to use the serial port " + device + ". Add your user to the group that owns it, " + group +
             " (sudo usermod -aG " + group + " $USER), then log out and in again.";
    }
    case OpenFailure::InUse:
      return "The serial port " + device +
             " is in use by another program. Close that program (a terminal, a modem manager) and choose the port "
             "again.";
    case OpenFailure::None:
    case OpenFailure::Other: break;
  }
  return "Cannot open the serial port " + device + ": " + (e.system_text.empty() ? "unknown error" : e.system_text) +
         ". Check the cable and the port, then choose the port again.";
}

bool OpenOrExplain(SerialPort& port, const SerialParameters& parameters, std::string& message) {
  OpenError error;
  if (port.Open(parameters, error)) return true;
  if (error.device.empty()) error.device = parameters.port_name;
  message = OpenFailureText(error);
  return false;
}

SerialPortController::SerialPortController(SerialPort* port, const Configuration& configuration, DialogHost& dialogs)
    : port_(port), configuration_(configuration), dialogs_(dialogs) {}

bool SerialPortController::Open() {
  if (port_ == nullptr) return false;
  if (port_->IsOpen()) return true;
  const SerialParameters& parameters = configuration_.serial_parameters();
  if (parameters.port_name.empty()) return false;
  OpenError error;
  if (port_->Open(parameters, error)) return true;
  if (error.device.empty()) error.device = parameters.port_name;
  dialogs_.ShowError(OpenFailureText(error));
  return false;
}

void SerialPortController::Reopen() {
  port_->Close();
  Open();
}

void SerialPortController::SerialSettingsChanged(bool reopen) {
  if (!IsOpen()) return;  // a closed port stays closed; the next open takes the new values
  if (reopen) {
    Reopen();
    return;
  }
  const SerialParameters& p = configuration_.serial_parameters();
  std::string error;
  if (!port_->Configure(p, error)) {
    dialogs_.ShowError("The serial port \"" + p.port_name + "\" did not accept the new settings: " + error);
  }
}

void SerialPortController::SerialPortChosen(bool name_changed) {
  if (IsOpen()) {
    SerialSettingsChanged(name_changed);
  } else {
    Open();
  }
}

}  // namespace tevarro
