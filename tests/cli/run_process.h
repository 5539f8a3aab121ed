// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs tevarro-cli as a separate process: with given standard input, or kept running to be
// talked to and stopped by a signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tevarro::testing {

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> args) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  ~ChildProcess() {
    if (pid_ > 0 && exit_code_ < 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    for (int fd : {in_, out_, err_})
      if (fd >= 0) ::close(fd);
  }

  void Write(const std::string& text) { [[maybe_unused]] auto n = ::write(in_, text.data(), text.size()); }
  void CloseInput() {
    ::close(in_);
    in_ = -1;
  }
  // One line of standard output, waiting at most limit_ms (a safety bound).
  std::string ReadOutputLine(int limit_ms = 10000) {
    std::string line;
    char c;
    while (true) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, limit_ms) <= 0 || ::read(out_, &c, 1) != 1 || c == '\n') return line;
      line += c;
    }
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  // Reads the rest of both outputs and waits for the end.
  ProcessResult Wait() {
    ProcessResult r;
    Drain(out_, r.out);
    Drain(err_, r.err);
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
    r.exit_code = exit_code_;
    return r;
  }

 private:
  static void Drain(int& fd, std::string& into) {
    if (fd < 0) return;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) into.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    fd = -1;
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  int exit_code_ = -1;
};

// Runs the program with input on its standard input, to its end.
inline ProcessResult RunProcess(std::vector<std::string> args, const std::string& input) {
  ChildProcess child(std::move(args));
  child.Write(input);
  child.CloseInput();
  return child.Wait();
}

}  // namespace tevarro::testing
