// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything a test session needs from its host: recorded dialogs, timers fired by hand, a
// virtual clock and a data directory of its own.
#include "session/session.h"
#include "support/fakes.h"

namespace tevarro::testing {

struct FakeHost {
  FakeDialogs dialogs;
  FakeDecisions decisions{dialogs};
  FakeTimerFactory timers;
  VirtualClock clock;
  TempDir dir;

  HostServices Services(SerialPort* port = nullptr) {
    HostServices h;
    h.dialogs = &dialogs;
    h.decisions = &decisions;
    h.timers = &timers;
    h.clock = &clock;
    h.serial_port = port;
    return h;
  }
};

}  // namespace tevarro::testing
