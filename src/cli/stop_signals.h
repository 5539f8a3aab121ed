// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT and SIGTERM during a long operation ask it to stop at its next safe point: the command
// then says what was done and what was left, writes no partial output, and exits 130 or 143. A
// second signal ends the program at once, as shells expect of a second Ctrl+C. Outside a long
// operation the signals keep their usual effect.
#include <signal.h>

#include "shell/stop.h"

namespace tevarro::cli {

// While it lives, the two signals set the stop request instead of ending the program. Blocking
// reads are interrupted (EINTR) rather than restarted, so a command waiting on its input (the
// terminal) sees the signal at once.
class StopSignalScope {
 public:
  StopSignalScope();
  ~StopSignalScope();
  StopSignalScope(const StopSignalScope&) = delete;
  StopSignalScope& operator=(const StopSignalScope&) = delete;

 private:
  struct sigaction previous_int_ {};
  struct sigaction previous_term_ {};
  bool installed_int_ = false;
  bool installed_term_ = false;
};

// The stop request the signals set, for the session's operations.
class SignalStop final : public StopRequest {
 public:
  bool Requested() const override;
};

// 130 after SIGINT, 143 after SIGTERM, 0 when no signal came.
int StopExitStatus();

// Forgets a signal that came (tests run several commands in one process).
void ResetStopSignals();

}  // namespace tevarro::cli
