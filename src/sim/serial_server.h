// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The thread that serves the service monitor on a pseudo-terminal: it reads what the program
// writes to the slave, feeds the monitor under the decoder's lock and writes the replies back,
// split and delayed when the faults ask for it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "sim/pseudo_terminal.h"
#include "sim/service_monitor.h"

namespace tevarro::sim {

class SerialServer {
 public:
  // monitor is used only while holding lock; the owner touches it under the same lock.
  SerialServer(ServiceMonitor& monitor, std::mutex& lock) : monitor_(monitor), lock_(lock) {}
  ~SerialServer();
  SerialServer(const SerialServer&) = delete;
  SerialServer& operator=(const SerialServer&) = delete;

  // Creates the pseudo-terminal and starts serving; the slave's path, or empty with the reason.
  std::string Start(std::string& error);
  // Ends the thread (at once, even in the middle of a delayed reply) and removes the pair.
  void Stop();
  bool Running() const { return thread_.joinable(); }
  const std::string& slave_path() const { return pty_.slave_path(); }

  // Writes a line that the decoder sends on its own (the loaders' end of programming).
  void SendUnsolicited(const std::string& line);

  // How long a command may stay incomplete before it is answered as malformed.
  static constexpr int kQuietMs = 200;

 private:
  void Run();
  // Waits up to ms for the stop request; true when stopping.
  bool WaitForStop(int ms);
  void WriteReply(const std::string& reply, int chunks, int delay_ms);
  void WriteAll(std::string_view bytes);

  ServiceMonitor& monitor_;
  std::mutex& lock_;
  PseudoTerminal pty_;
  std::thread thread_;
  // Opens and closes of the slave's device: when the last program closes it, the line is reset.
  void OnClientEvents();
  int wake_fds_[2] = {-1, -1};
  int watch_fd_ = -1;
  int clients_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex write_mutex_;  // replies and unsolicited lines never interleave
};

}  // namespace tevarro::sim
