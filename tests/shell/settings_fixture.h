#pragma once
// A data directory for the settings and configuration tests, and a serial port that records what
// the configuration rules asked of it.
#include <deque>
#include <string>
#include <vector>

#include "serial/serial_port.h"
#include "support/fakes.h"

namespace tevarro::testing {

class FakeSerialPort : public SerialPort {
 public:
  std::vector<SerialPortInfo> ports = {{"/dev/ttyS0", "built-in"}, {"/dev/ttyUSB0", "adapter"}};
  // Answers of the next opens: an empty text opens, a text fails with that reason.
  std::deque<std::string> open_failures;
  std::vector<SerialParameters> opened;      // every successful open
  std::vector<SerialParameters> configured;  // every Configure
  int open_attempts = 0;
  int closes = 0;
  bool is_open = false;

  bool Open(const SerialParameters& p, std::string& error) override {
    ++open_attempts;
    if (!open_failures.empty()) {
      std::string reason = open_failures.front();
      open_failures.pop_front();
      if (!reason.empty()) {
        error = reason;
        return false;
      }
    }
    is_open = true;
    opened.push_back(p);
    return true;
  }
  void Close() override {
    if (is_open) ++closes;
    is_open = false;
  }
  bool IsOpen() const override { return is_open; }
  bool Configure(const SerialParameters& p, std::string&) override {
    configured.push_back(p);
    return true;
  }
  bool Write(std::string_view, std::string&) override { return is_open; }
  void SetReceiveHandler(std::function<void(std::string_view)>) override {}
  std::vector<SerialPortInfo> AvailablePorts() const override { return ports; }
};

// Writes name.ini in dir with the given UTF-8 text stored as Windows-1252.
void WriteIni(const TempDir& dir, const std::string& name, const std::string& utf8_text);

}  // namespace tevarro::testing
