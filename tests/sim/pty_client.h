// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's end of the simulated decoder's pseudo-terminal, as a plain file descriptor.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace tevarro::testing {

class PtyClient {
 public:
  explicit PtyClient(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~PtyClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  void Send(const std::string& bytes) { [[maybe_unused]] auto n = ::write(fd_, bytes.data(), bytes.size()); }

  // What arrives until a carriage return, or until nothing more came for limit_ms (a safety
  // bound, generous so that a loaded machine does not matter).
  std::string ReadLine(int limit_ms = 3000) {
    std::string line;
    while (line.empty() || line.back() != '\r') {
      std::string chunk = ReadChunk(limit_ms);
      if (chunk.empty()) break;
      line += chunk;
    }
    return line;
  }

  // One read's worth, or empty when nothing came within limit_ms.
  std::string ReadChunk(int limit_ms = 3000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, limit_ms) <= 0) return std::string();
    char buffer[4096];
    const auto n = ::read(fd_, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }

  std::string Ask(const std::string& command) {
    Send(command);
    return ReadLine();
  }

 private:
  int fd_;
};

}  // namespace tevarro::testing
