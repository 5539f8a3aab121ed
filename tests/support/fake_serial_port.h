// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial port that records what is written, opened and configured, fails opens when told to,
// and delivers chunks when the test says so.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "serial/serial_port.h"

namespace tevarro::testing {

class FakeSerialPort : public SerialPort {
 public:
  bool Open(const SerialParameters& p, OpenError& error) override {
    ++open_attempts;
    if (!open_failures.empty()) {
      const OpenFailure reason = open_failures.front();
      open_failures.pop_front();
      if (reason != OpenFailure::None) {
        error.reason = reason;
        error.device = p.port_name;
        error.group = open_failure_group;
        error.system_text = "refused by the fake";
        return false;
      }
    }
    parameters = p;
    open = true;
    opened.push_back(p);
    return true;
  }
  void Close() override {
    if (open) ++closes;
    open = false;
  }
  bool IsOpen() const override { return open; }
  bool Configure(const SerialParameters& p, Message& error) override {
    if (configure_error) {
      error = *configure_error;
      return false;
    }
    parameters = p;
    configured.push_back(p);
    return true;
  }
  bool Write(std::string_view bytes, Message& error) override {
    if (!write_error.empty()) {
      error = Message::Raw(write_error);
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
  // Answers of the next opens: None opens, any other reason fails with it.
  std::deque<OpenFailure> open_failures;
  std::string open_failure_group;  // the group a Permission failure names
  std::string write_error;         // non-empty: Write fails with it
  std::optional<Message> configure_error;  // set: Configure fails with it
  std::vector<std::string> written;
  std::vector<SerialParameters> opened;      // every successful open
  std::vector<SerialParameters> configured;  // every Configure
  int open_attempts = 0;
  int closes = 0;
  std::vector<SerialPortInfo> ports = {{"/dev/ttyS0", "built-in"}, {"/dev/ttyUSB0", "adapter"}};
  std::function<void(std::string_view)> handler;
};

}  // namespace tevarro::testing
