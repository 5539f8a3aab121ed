// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets that need a whole session share: host services that never wait and
// never show anything, and one session built once and brought back to rest between inputs, so
// that an input pays only for what it exercises.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "session/session.h"
#include "shell/silent_dialogs.h"

namespace tevarro::fuzz {

// A reply time-out that fires only when the input says so.
class ManualTimer final : public OneShotTimer {
 public:
  void Start(int) override { active = true; }
  void Stop() override { active = false; }
  bool IsActive() const override { return active; }
  void SetHandler(std::function<void()> h) override { handler = std::move(h); }
  bool active = false;
  std::function<void()> handler;
};

class ManualTimers final : public TimerFactory {
 public:
  std::unique_ptr<OneShotTimer> CreateTimer() override { return std::make_unique<ManualTimer>(); }
};

class CountingClock final : public Clock {
 public:
  std::uint64_t NowMs() override { return now += 7; }
  std::uint64_t now = 0;
};

// A port that takes every command and answers nothing by itself: the input brings the replies.
class SinkSerialPort final : public SerialPort {
 public:
  bool Open(const SerialParameters&, OpenError&) override { return true; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  bool Configure(const SerialParameters&, tevarro::Message&) override { return true; }
  bool Write(std::string_view, tevarro::Message&) override { return true; }
  void SetReceiveHandler(std::function<void(std::string_view)>) override {}
  std::vector<SerialPortInfo> AvailablePorts() const override { return {}; }
};

class FuzzSession {
 public:
  // repaint, when given, is the host's refresh point (a target that delivers input there).
  explicit FuzzSession(RepaintHost* repaint = nullptr) {
    host_.repaint = repaint;
    host_.dialogs = &dialogs;
    host_.timers = &timers_;
    host_.clock = &clock_;
    host_.serial_port = &port_;
    session = std::make_unique<Session>(host_, "/nonexistent/");
  }

  // Ends whatever the last input left running and empties what grows from input to input.
  void Rest() {
    Session& s = *session;
    if (s.eeprom_transfer.running() || s.serial_link.ReplyTimerActive()) s.serial_link.OnReplyTimeout();
    s.serial_link.SetOperationKind(OperationKind::Terminal);
    if (!s.serial_link.reply_buffer().empty()) s.serial_link.OnReceived("\r\r");
    s.serial_link.StopReplyTimer();
    s.work_tabs.EnableWorkTabs();
    s.serial_link.SetOperationKind(OperationKind::None);
    for (LogView* log : {&s.eeprom_log, &s.terminal_log, &s.firmware_log, &s.jtag_log}) log->Clear();
    s.eeprom_image.ClearEepromGrid();
  }

  SilentDialogs dialogs;
  std::unique_ptr<Session> session;

 private:
  ManualTimers timers_;
  CountingClock clock_;
  SinkSerialPort port_;
  HostServices host_;
};

}  // namespace tevarro::fuzz
