// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/serial_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tevarro::sim {

namespace {

constexpr std::size_t kReadSize = 4096;

}  // namespace

SerialServer::~SerialServer() { Stop(); }

std::string SerialServer::Start(std::string& error) {
  Stop();
  if (!pty_.Open(error)) return std::string();
  if (pipe2(wake_fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot create the simulator's wake-up pipe: ") + std::strerror(errno);
    pty_.Close();
    return std::string();
  }
  // Without a watch the server still serves; only the reset after an interrupted client is lost.
  watch_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_fd_ >= 0 && inotify_add_watch(watch_fd_, pty_.slave_path().c_str(), IN_OPEN | IN_CLOSE) < 0) {
    ::close(watch_fd_);
    watch_fd_ = -1;
  }
  clients_ = 0;
  stopping_ = false;
  thread_ = std::thread([this] {
    // An error escaping the thread would end the whole program: the simulated decoder then
    // falls silent instead, as a real one that failed would.
    try {
      Run();
    } catch (...) {
    }
  });
  return pty_.slave_path();
}

void SerialServer::Stop() {
  if (thread_.joinable()) {
    stopping_ = true;
    const char wake = 1;
    [[maybe_unused]] auto n = ::write(wake_fds_[1], &wake, 1);
    thread_.join();
  }
  for (int& fd : wake_fds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (watch_fd_ >= 0) ::close(watch_fd_);
  watch_fd_ = -1;
  pty_.Close();
}

bool SerialServer::WaitForStop(int ms) {
  if (stopping_) return true;
  pollfd p{wake_fds_[0], POLLIN, 0};
  ::poll(&p, 1, ms);
  return stopping_;
}

void SerialServer::WriteAll(std::string_view bytes) {
  std::lock_guard guard(write_mutex_);
  while (!bytes.empty()) {
    const auto n = ::write(pty_.master_fd(), bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The program is not reading: wait a little for room, but never past a stop request.
      pollfd p{pty_.master_fd(), POLLOUT, 0};
      if (stopping_ || ::poll(&p, 1, 100) <= 0) return;
      continue;
    }
    return;
  }
}

void SerialServer::WriteReply(const std::string& reply, int chunks, int delay_ms) {
  const std::vector<std::string> pieces = ReplyPieces(reply, chunks);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    WriteAll(pieces[i]);
    if (i + 1 < pieces.size() && WaitForStop(delay_ms)) return;
  }
}

void SerialServer::SendUnsolicited(const std::string& line) {
  if (pty_.IsOpen()) WriteAll(line);
}

void SerialServer::OnClientEvents() {
  alignas(inotify_event) char buffer[4096];
  bool closed = false;
  for (ssize_t n; (n = ::read(watch_fd_, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_OPEN) ++clients_;
      if (event->mask & IN_CLOSE) {
        clients_ = clients_ > 0 ? clients_ - 1 : 0;
        closed = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  if (!closed || clients_ > 0) return;
  pty_.ResetForNextClient();
  // Half a command from the program that left is no command of the next one.
  std::lock_guard guard(lock_);
  monitor_.DiscardIncomplete();
}

void SerialServer::Run() {
  std::vector<char> buffer(kReadSize);
  while (!stopping_) {
    bool incomplete;
    {
      std::lock_guard guard(lock_);
      incomplete = monitor_.HasIncomplete();
    }
    pollfd fds[3] = {{pty_.master_fd(), POLLIN, 0}, {wake_fds_[0], POLLIN, 0}, {watch_fd_, POLLIN, 0}};
    const int ready = ::poll(fds, watch_fd_ >= 0 ? 3 : 2, incomplete ? kQuietMs : -1);
    if (stopping_) break;
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watch_fd_ >= 0 && (fds[2].revents & POLLIN)) {
      OnClientEvents();
      if (!(fds[0].revents & POLLIN)) continue;
    }
    std::vector<std::string> replies;
    ServiceMonitorFaults faults;
    if (ready == 0) {
      std::lock_guard guard(lock_);
      replies = monitor_.FlushIncomplete();
      faults = monitor_.faults;
    } else if (fds[0].revents & POLLIN) {
      const auto n = ::read(pty_.master_fd(), buffer.data(), buffer.size());
      if (n <= 0) continue;
      std::lock_guard guard(lock_);
      replies = monitor_.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      faults = monitor_.faults;
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      // Cannot happen while the pair holds its slave open; do not spin if it ever does.
      if (WaitForStop(50)) break;
    }
    for (const auto& reply : replies) {
      WriteReply(reply, faults.split_chunks, faults.split_delay_ms);
      if (stopping_) break;
    }
  }
}

}  // namespace tevarro::sim
