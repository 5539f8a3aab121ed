// SPDX-License-Identifier: GPL-3.0-or-later
// A peer on the serial line that sends terminal control sequences: the command line shows them
// escaped, so that they can neither drive the technician's terminal nor forge a line.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "run_process.h"
#include "sim/pseudo_terminal.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// Answers each command (a line up to its checksum, so anything at all) with reply.
class HostilePeer {
 public:
  explicit HostilePeer(std::string reply) : reply_(std::move(reply)) {
    std::string error;
    open_ = pty_.Open(error);
    if (open_) thread_ = std::thread([this] { Serve(); });
  }
  ~HostilePeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool ok() const { return open_; }
  const std::string& path() const { return pty_.slave_path(); }

 private:
  void Serve() {
    std::string pending;
    while (!stop_) {
      pollfd p{pty_.master_fd(), POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buffer[256];
      const auto n = ::read(pty_.master_fd(), buffer, sizeof buffer);
      if (n <= 0) continue;
      pending.append(buffer, static_cast<std::size_t>(n));
      // The terminal sends a command without a terminator: answer once it has come whole.
      if (pending.size() >= 6) {
        pending.clear();
        [[maybe_unused]] auto w = ::write(pty_.master_fd(), reply_.data(), reply_.size());
      }
    }
  }

  sim::PseudoTerminal pty_;
  bool open_ = false;
  std::string reply_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(CliSafeDisplayTest, TheTerminalShowsAPeersControlBytesEscaped) {
  TempDir data;
  // One chunk: retitle the terminal, clear it, a NUL, then a carriage return that would put a
  // line of the peer's making over the reply.
  const std::string reply = std::string("$.PR\x1B]0;owned\x07\x1B[2J\x1B[H") + '\0' + "!\r$.EE=00 written\r";
  HostilePeer peer(reply);
  ASSERT_TRUE(peer.ok());
  const auto r = RunProcess({TEVARRO_CLI_PATH, "--data-dir", data.str(), "terminal", "--port", peer.path(),
                             "--baud", "9600", "--data-bits", "8", "--parity", "none"},
                            "%PR?\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "%PR?C2\n$.PR\\x1B]0;owned\\x07\\x1B[2J\\x1B[H\\x00!\\x0D$.EE=00 written\n");
  for (char c : r.out + r.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

}  // namespace
}  // namespace tevarro::testing
