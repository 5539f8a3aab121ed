// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pseudo-terminal pair for the simulated decoder: the simulator keeps the master, the program
// opens the slave's device path as if it were a serial port.
#include <termios.h>

#include <string>

namespace tevarro::sim {

class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Creates a new pair: master non-blocking, slave in raw mode (no CR/LF translation, no echo).
  // False with the system's reason.
  bool Open(std::string& error);
  void Close();
  bool IsOpen() const { return master_fd_ >= 0; }

  // The last program using the slave has closed it: puts the line back as it was created (raw
  // mode, speed, no exclusive-use flag) and drops what was left in both directions. A program
  // stopped by a signal never restores what it set, and the next one would inherit it.
  void ResetForNextClient();

  int master_fd() const { return master_fd_; }
  // The device path the program opens, e.g. /dev/pts/7.
  const std::string& slave_path() const { return slave_path_; }

 private:
  int master_fd_ = -1;
  // Held open for the pair's lifetime: without it the master reads EIO and hangs up whenever the
  // program closes its port (a reconfiguration reopens it), and the raw mode would not stay put.
  int slave_fd_ = -1;
  std::string slave_path_;
  termios initial_{};
};

}  // namespace tevarro::sim
