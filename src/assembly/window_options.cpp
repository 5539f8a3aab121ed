// SPDX-License-Identifier: GPL-3.0-or-later
#include "assembly/window_options.h"

namespace tevarro {

// Supplies the window's command-line options as one fixed table, handed out as a read-only view.
// Each row fills the four fields in declaration order, so an option without a short letter still
// needs its leading empty string.
std::span<const WindowOption> WindowOptions() {
  static constexpr WindowOption kOptions[] = {
      {"", "simulate", "",
       "Run on the simulated decoder (demonstration mode): a simulated service monitor with a filled EEPROM answers "
       "on a pseudo-terminal, offered as the only serial port, and the simulated cable on the parallel port."},
      {"", "sim-state", "DIR",
       "Load the simulated decoder's memories from DIR and save them back at exit (implies --simulate)."},
      {"", "fault", "KIND[:N]",
       "With --simulate, make the simulated decoder misbehave (repeatable): its service monitor, boot loader or "
       "JTAG target; 'tevarro-cli simulate --help' lists every KIND and what it does."},
      {"", "data-dir", "DIR", "Use DIR as the data directory instead of the usual one, read and written as it is."},
      {"", "trace-port", "FILE",
       "Append every parallel-port access to FILE, one line each (\"W 0378 05\" for a write, \"R 0379 7F\" for a "
       "read)."},
      {"h", "help", "", "Show these options and exit."},
      {"v", "version", "", "Show the version and exit."},
  };
  // The span does not own the rows. They outlive the call only because the array is static; an
  // automatic array would leave the caller with dangling memory.
  return kOptions;
}

}  // namespace tevarro
