#pragma once
// The port of a host that has none (a test of a page that never talks to the decoder): it never
// opens, and a write says so, so that a command sent through it ends by its reply time-out.
#include "serial/serial_port.h"

namespace tevarro {

class ClosedSerialPort final : public SerialPort {
 public:
  bool Open(const SerialParameters&, std::string& error) override {
    error = "This program has no serial port to open.";
    return false;
  }
  void Close() override {}
  bool IsOpen() const override { return false; }
  bool Configure(const SerialParameters&, std::string&) override { return true; }
  bool Write(std::string_view, std::string& error) override {
    error = "The serial port is not open.";
    return false;
  }
  void SetReceiveHandler(std::function<void(std::string_view)>) override {}
  std::vector<SerialPortInfo> AvailablePorts() const override { return {}; }
};

}  // namespace tevarro
