// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port over Qt Serial Port: real ports (/dev/ttyS*, USB adapters) and the simulated
// decoder's pseudo-terminal alike.
#include <QSerialPort>

#include "serial/serial_port.h"

namespace tevarro {

class QtSerialPort final : public SerialPort {
 public:
  QtSerialPort();
  ~QtSerialPort() override;

  bool Open(const SerialParameters& parameters, OpenError& error) override;
  void Close() override;
  bool IsOpen() const override;
  bool Configure(const SerialParameters& parameters, Message& error) override;
  bool Write(std::string_view bytes, Message& error) override;
  void SetReceiveHandler(std::function<void(std::string_view)> handler) override;
  std::vector<SerialPortInfo> AvailablePorts() const override;
  void SetErrorHandler(std::function<void(const Message& message)> handler) override;

  const SerialParameters& parameters() const { return parameters_; }

 private:
  void ApplyBeforeOpen(const SerialParameters& p);
  void SetControlLines();
  void OnReadyRead();
  void OnError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  SerialParameters parameters_;
  std::function<void(std::string_view)> handler_;
  std::function<void(const Message&)> error_handler_;
};

// The device path a port name stands for: names without a folder are taken from /dev.
std::string SerialDevicePath(const std::string& name);

// Why an open of device failed. qt_error is the port's error code after the failed open;
// system_detail its error text.
OpenError ClassifyOpenError(const std::string& device, QSerialPort::SerialPortError qt_error,
                            const std::string& system_detail);

// The serial ports the system lists, sorted by name; no port object is needed to ask.
std::vector<SerialPortInfo> ListSerialPorts();

}  // namespace tevarro
