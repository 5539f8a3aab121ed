// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pseudo_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tevarro::sim {

namespace {

// Creates a pseudo-terminal pair and restores its line between clients. Open unlocks the slave
// before opening it, then keeps the raw mode it set in initial_, which ResetForNextClient applies
// again. A step that fails in Open leaves the pair closed.
std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

PseudoTerminal::~PseudoTerminal() { Close(); }

bool PseudoTerminal::Open(std::string& error) {
  Close();
  master_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_fd_ < 0) {
    error = SystemError("cannot create a pseudo-terminal");
    return false;
  }
  char name[128];
  if (grantpt(master_fd_) != 0 || unlockpt(master_fd_) != 0 || ptsname_r(master_fd_, name, sizeof name) != 0) {
    // The text is built before Close, whose own system calls could overwrite errno.
    error = SystemError("cannot prepare the pseudo-terminal");
    Close();
    return false;
  }
  slave_path_ = name;
  slave_fd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_fd_ < 0) {
    error = SystemError("cannot open the pseudo-terminal's device");
    Close();
    return false;
  }
  // Raw: the line discipline would otherwise turn the decoder's CR into LF and echo commands.
  termios tio{};
  if (tcgetattr(slave_fd_, &tio) != 0) {
    error = SystemError("cannot read the pseudo-terminal's mode");
    Close();
    return false;
  }
  cfmakeraw(&tio);
  // A blocking read returns once one byte is there, with no timer.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (tcsetattr(slave_fd_, TCSANOW, &tio) != 0) {
    error = SystemError("cannot set the pseudo-terminal's mode");
    Close();
    return false;
  }
  initial_ = tio;
  // The flags already set are kept; the slave has its own and stays blocking.
  int flags = fcntl(master_fd_, F_GETFL);
  if (flags < 0 || fcntl(master_fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
    error = SystemError("cannot make the pseudo-terminal non-blocking");
    Close();
    return false;
  }
  return true;
}

void PseudoTerminal::ResetForNextClient() {
  if (slave_fd_ < 0) return;
  tcsetattr(slave_fd_, TCSANOW, &initial_);
  // A leftover exclusive flag could make the next open fail with EBUSY.
  ioctl(slave_fd_, TIOCNXCL);
  tcflush(slave_fd_, TCIOFLUSH);
}

void PseudoTerminal::Close() {
  if (slave_fd_ >= 0) ::close(slave_fd_);
  if (master_fd_ >= 0) ::close(master_fd_);
  // With -1 here, a repeated Close cannot close a descriptor number since reused elsewhere.
  slave_fd_ = -1;
  master_fd_ = -1;
  slave_path_.clear();
}

}  // namespace tevarro::sim
