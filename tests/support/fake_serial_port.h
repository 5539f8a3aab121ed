#pragma once
// A serial port that records what is written and delivers chunks when the test says so.
#include <string>
#include <vector>

#include "serial/serial_port.h"

namespace tevarro::testing {

class FakeSerialPort : public SerialPort {
 public:
  bool Open(const SerialParameters& p, std::string& error) override {
    if (!open_error.empty()) {
      error = open_error;
      return false;
    }
    parameters = p;
    open = true;
    return true;
  }
  void Close() override { open = false; }
  bool IsOpen() const override { return open; }
  bool Configure(const SerialParameters& p, std::string&) override {
    parameters = p;
    return true;
  }
  bool Write(std::string_view bytes, std::string& error) override {
    if (!write_error.empty()) {
      error = write_error;
      return false;
    }
    written.emplace_back(bytes);
    return true;
  }
  void SetReceiveHandler(std::function<void(std::string_view)> h) override { handler = std::move(h); }
  std::vector<SerialPortInfo> AvailablePorts() const override { return ports; }

  // Delivers a chunk as the port's receive event would.
  void Receive(std::string_view chunk) {
    if (handler) handler(chunk);
  }

  bool open = true;
  SerialParameters parameters;
  std::string open_error;   // non-empty: Open fails with it
  std::string write_error;  // non-empty: Write fails with it
  std::vector<std::string> written;
  std::vector<SerialPortInfo> ports;
  std::function<void(std::string_view)> handler;
};

}  // namespace tevarro::testing
