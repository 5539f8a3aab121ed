// SPDX-License-Identifier: GPL-3.0-or-later
// What Linux says about a serial device without opening it, on a real pseudo-terminal: that it is
// there and ours to open, and which other programs hold it (by their open files, or by a lock
// file naming a live process).
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/system_serial_probe.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

struct PseudoTerminal {
  PseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) path = ::ptsname(master);
  }
  ~PseudoTerminal() {
    if (master >= 0) ::close(master);
  }
  int master = -1;
  std::string path;
};

// Another program with the device among its open files: "sleep", holding it on its standard input.
struct Holder {
  explicit Holder(const std::string& device) {
    pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
      if (fd < 0 || ::dup2(fd, 0) < 0) ::_exit(127);
      ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Holder() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid_t pid = -1;
};

TEST(SystemSerialProbe, APseudoTerminalIsThereAndOursAndNobodyElseHoldsIt) {
  PseudoTerminal pty;
  ASSERT_FALSE(pty.path.empty());
  TempDir locks;
  SystemSerialProbe probe("/proc", {locks.str()});
  const SerialDeviceFacts f = probe.Inspect(pty.path);
  EXPECT_TRUE(f.exists);
  EXPECT_TRUE(f.character_device);
  EXPECT_TRUE(f.may_open);
  EXPECT_FALSE(f.group.empty());
  // This process serves it (the master side), which is no rival for it.
  EXPECT_TRUE(f.holders.empty());

  EXPECT_FALSE(probe.Inspect(locks.str() + "ttyUSB7").exists);
  WriteFileBytes(locks.str() + "plain", "x");
  const SerialDeviceFacts file = probe.Inspect(locks.str() + "plain");
  EXPECT_TRUE(file.exists);
  EXPECT_FALSE(file.character_device);
}

TEST(SystemSerialProbe, AnotherProgramThatHasItOpenIsNamed) {
  PseudoTerminal pty;
  ASSERT_FALSE(pty.path.empty());
  Holder sleeper(pty.path);
  TempDir locks;
  SystemSerialProbe probe("/proc", {locks.str()});
  const std::string expected = "sleep (pid " + std::to_string(sleeper.pid) + ")";
  // Until the child has exec'd and opened the device it is not "sleep" holding it yet.
  SerialDeviceFacts f;
  for (int i = 0; i < 500; ++i) {
    f = probe.Inspect(pty.path);
    if (f.holders == std::vector<std::string>{expected}) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(f.holders, std::vector<std::string>{expected});
}

TEST(SystemSerialProbe, ALockFileCountsOnlyWhileItsProcessLives) {
  PseudoTerminal pty;
  ASSERT_FALSE(pty.path.empty());
  TempDir locks;
  const std::string lock = locks.str() + "LCK.." + std::filesystem::path(pty.path).filename().string();
  SystemSerialProbe probe("/proc", {locks.str()});
  // The usual form: the pid in ASCII, padded to ten characters.
  const pid_t parent = ::getppid();
  WriteFileBytes(lock, std::string(10 - std::to_string(parent).size(), ' ') + std::to_string(parent) + "\n");
  const SerialDeviceFacts held = probe.Inspect(pty.path);
  ASSERT_EQ(held.holders.size(), 1u);
  EXPECT_NE(held.holders[0].find("(pid " + std::to_string(parent) + ")"), std::string::npos);

  // A stale lock: its process has gone.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  WriteFileBytes(lock, std::to_string(gone) + "\n");
  EXPECT_TRUE(probe.Inspect(pty.path).holders.empty());
  // Our own lock is no other program's.
  WriteFileBytes(lock, std::to_string(::getpid()) + "\n");
  EXPECT_TRUE(probe.Inspect(pty.path).holders.empty());
}

}  // namespace
}  // namespace tevarro::testing
