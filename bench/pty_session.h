// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the serial benchmarks share: the simulated decoder answering on a pseudo-terminal, a
// QSerialPort opened on it, and a session over that port with host services that show nothing.
#include <QCoreApplication>
#include <memory>
#include <string>

#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"
#include "session/session.h"
#include "shell/silent_dialogs.h"
#include "sim/simulated_decoder.h"

namespace tevarro {

struct PtySession {
  // Starts the simulator, opens the port and only then builds the session in dir; false with
  // the reason in error when the pseudo-terminal or the port could not be had.
  bool Open(const std::string& dir, std::string& error) {
    SerialParameters parameters;
    parameters.port_name = decoder.StartSerial(error);
    if (parameters.port_name.empty()) return false;
    Message why;
    if (!OpenOrExplain(port, parameters, why)) {
      error = Render(why, nullptr);
      return false;
    }
    host.dialogs = &dialogs;
    host.timers = &timers;
    host.clock = &clock;
    host.serial_port = &port;
    session = std::make_unique<Session>(host, dir);
    return true;
  }

  sim::SimulatedDecoder decoder;
  QtSerialPort port;
  SilentDialogs dialogs;
  QtTimerFactory timers;
  SystemClock clock;
  HostServices host;
  std::unique_ptr<Session> session;
};

}  // namespace tevarro
