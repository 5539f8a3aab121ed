// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serial_port_controller.h"

#include "shell/own_texts.h"
#include "shell/safe_file.h"

namespace tevarro {

Message OpenFailureText(const OpenError& e) {
  // The name as typed may hold any byte; a message shows it escaped.
  const std::string device = PrintablePath(e.device);
  switch (e.reason) {
    case OpenFailure::NotFound: return Message(OwnText::PortNotFound, {device});
    case OpenFailure::NotASerialPort: return Message(OwnText::PortNotSerial, {device});
    // Debian and most others give serial devices to dialout; the device's own group is surer.
    case OpenFailure::Permission: {
      const std::string group = e.group.empty() ? "dialout" : e.group;
      // Joining root's group would give away far more than a port: point to the usual group.
      if (group == "root" || group == "0") return Message(OwnText::PortPermissionRootOnly, {device});
      return Message(OwnText::PortPermission, {device, group});
    }
    case OpenFailure::InUse: return Message(OwnText::PortInUse, {device});
    case OpenFailure::None:
    case OpenFailure::Other: break;
  }
  if (e.system_text.empty()) return Message(OwnText::PortOpenFailed, {device, Message(OwnText::UnknownError)});
  return Message(OwnText::PortOpenFailed, {device, e.system_text});
}

bool OpenOrExplain(SerialPort& port, const SerialParameters& parameters, Message& message) {
  OpenError error;
  if (port.Open(parameters, error)) return true;
  if (error.device.empty()) error.device = parameters.port_name;
  message = OpenFailureText(error);
  return false;
}

SerialPortController::SerialPortController(SerialPort* port, Configuration& configuration, DialogHost& dialogs)
    : port_(port), configuration_(configuration), dialogs_(dialogs) {
  settings_connection_ = configuration_.serial_settings_applied.Connect([this](bool reopen) { SerialSettingsChanged(reopen); });
  port_connection_ = configuration_.port_chosen.Connect([this](bool name_changed) { SerialPortChosen(name_changed); });
}

SerialPortController::~SerialPortController() {
  configuration_.serial_settings_applied.Disconnect(settings_connection_);
  configuration_.port_chosen.Disconnect(port_connection_);
}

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
  Message error;
  if (!port_->Configure(p, error)) {
    dialogs_.ShowError(Message(OwnText::PortRefusedSettings, {PrintablePath(p.port_name), error}));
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
