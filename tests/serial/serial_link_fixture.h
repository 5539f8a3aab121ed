// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A SerialLink on a fake port and a fake timer, with the logs and services it reports through.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "serial/serial_link.h"
#include "support/fake_serial_port.h"
#include "support/fakes.h"

namespace tevarro::testing {

// A route's client that records what the link told it; the optional actions run on each call.
struct RecordingClient final : SerialClient {
  std::vector<std::string> lines;
  std::vector<std::string> sent;
  std::vector<std::string> link_errors;
  bool takes_link_errors = false;
  int timeouts = 0;
  std::function<void(const std::string&)> on_line;
  std::function<void()> on_timeout;
  std::function<void()> on_send;

  void OnLine(const std::string& line) override {
    lines.push_back(line);
    if (on_line) on_line(line);
  }
  void OnReplyTimeout() override {
    ++timeouts;
    if (on_timeout) on_timeout();
  }
  bool ShowLinkError(const Message& reason) override {
    if (!takes_link_errors) return false;
    link_errors.push_back(Render(reason, nullptr));
    return true;
  }
  void OnBeforeSend(const std::string& command) override {
    sent.push_back(command);
    if (on_send) on_send();
  }
};

class SerialLinkTest : public ::testing::Test {
 protected:
  FakeSerialPort port;
  FakeTimerFactory timers;
  FakeDialogs dialogs;
  MessageCatalogue catalogue;
  BusyToken busy;
  LogView eeprom_log, terminal_log, firmware_log;
  std::unique_ptr<SerialLink> owned_link = MakeLink();
  SerialLink& link = *owned_link;

  // A link over the fixture's port with the three logs the kind table names.
  std::unique_ptr<SerialLink> MakeLink() {
    auto made = std::make_unique<SerialLink>(SerialLinkDeps{&port, timers, dialogs, busy});
    made->SetLog(LinkLog::Eeprom, &eeprom_log);
    made->SetLog(LinkLog::Firmware, &firmware_log);
    made->SetLog(LinkLog::Terminal, &terminal_log);
    return made;
  }

  FakeTimer& timer() { return *timers.created.at(0); }
  std::string NoReply() const { return catalogue.Text(Key::NoReply); }
  std::string NoReplyDialog() const { return NoReply() + "\r\n" + catalogue.Text(Key::NoReplyAdvice); }
};

}  // namespace tevarro::testing
