// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port of the demonstration mode: the real QSerialPort backend, offering the simulated
// decoder's pseudo-terminal as the only port present.
#include "platform/qt_serial_port.h"

namespace tevarro {

class SimulatedSerialPort final : public SerialPort {
 public:
  explicit SimulatedSerialPort(std::string device_path) : device_path_(std::move(device_path)) {}

  bool Open(const SerialParameters& parameters, OpenError& error) override { return port_.Open(parameters, error); }
  void Close() override { port_.Close(); }
  bool IsOpen() const override { return port_.IsOpen(); }
  bool Configure(const SerialParameters& parameters, Message& error) override {
    return port_.Configure(parameters, error);
  }
  bool Write(std::string_view bytes, Message& error) override { return port_.Write(bytes, error); }
  void SetReceiveHandler(std::function<void(std::string_view)> handler) override {
    port_.SetReceiveHandler(std::move(handler));
  }
  void SetErrorHandler(std::function<void(const Message& message)> handler) override {
    port_.SetErrorHandler(std::move(handler));
  }
  std::vector<SerialPortInfo> AvailablePorts() const override {
    // The window describes this port in the user's language (see TForm1::SetDemonstration).
    return {{device_path_, ""}};
  }

 private:
  std::string device_path_;
  QtSerialPort port_;
};

}  // namespace tevarro
