// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli terminal and simulate, run as processes.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/pty_client.h"
#include "run_process.h"
#include "shell/hex.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// Drives the terminal and simulate commands as child processes and judges them by exit code,
// output and the files they leave. Terminal talks to a simulated peer when the port is sim;
// simulate serves a pseudo-terminal until it is signalled. Memory written in one process reaches a
// later one through the --sim-state directory.
class CliSerialTest : public ::testing::Test {
 protected:
  std::vector<std::string> Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return args;
  }
  TempDir data;
};

TEST_F(CliSerialTest, TerminalSendsEachLineAndPrintsTheLog) {
  const auto r = RunProcess(Cli({"terminal", "--port", "sim"}), "%PR?\r\n\n%PR?C3\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The carriage return is dropped and the blank line sends nothing. The third line already ends
  // in C3, yet it still gets a checksum of its own, and the peer answers that with $?C0.
  EXPECT_EQ(r.out, "%PR?C2\n$.PR\n" + AppendCommandChecksum("%PR?C3") + "\n$?C0\n");

  // With --no-checksum the line goes out as typed, so C2, which the first run added itself, is
  // part of the input here.
  const auto raw = RunProcess(Cli({"terminal", "--port", "sim", "--no-checksum", "--parity", "even"}), "%PR?C2\n");
  EXPECT_EQ(raw.exit_code, 0) << raw.err;
  EXPECT_EQ(raw.out, "%PR?C2\n$.PR\n");
}

TEST_F(CliSerialTest, TerminalRejectsBadOptionsAndMissingPorts) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string in_err;
  };
  const Case cases[] = {
      {{"terminal", "--port", "sim", "--parity", "odd-ish"}, 2, "--parity"},
      {{"terminal", "--port", "sim", "--data-bits", "9"}, 2, "--data-bits"},
      {{"terminal", "--port", "sim", "--baud", "fast"}, 2, "--baud"},
      // In the settings' language, like every message of the core.
      {{"terminal", "--port", "/dev/ttyTEVARRO-missing"}, 1, "no existe"},
  };
  for (const auto& c : cases) {
    const auto r = RunProcess(Cli(c.args), "%PR?\n");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.in_err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CliSerialTest, SimStateCarriesAWriteIntoTheNextCommand) {
  TempDir state;
  const std::string row = "0123456789ABCDEF0123456789ABCDEF";
  const auto write = RunProcess(Cli({"terminal", "--port", "sim", "--sim-state", state.str()}), "%EE=7F010" + row + "\n");
  ASSERT_EQ(write.exit_code, 0) << write.err;
  const auto read = RunProcess(Cli({"terminal", "--port", "sim", "--sim-state", state.str()}), "%EE?7F010\n");
  ASSERT_EQ(read.exit_code, 0) << read.err;
  EXPECT_NE(read.out.find("$EE=" + row), std::string::npos) << read.out;
}

TEST_F(CliSerialTest, SimulateServesUntilTerminatedAndSavesItsState) {
  TempDir state;
  const std::string link = state.str() + "decoder";
  ChildProcess sim(Cli({"simulate", "--sim-state", state.str(), "--link", link}));
  // Blocks until simulate prints its device path. The link is expected to be in place by then, so
  // this must come before the link is read or opened.
  const std::string path = sim.ReadOutputLine();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
  EXPECT_EQ(std::filesystem::read_symlink(link), path);
  {
    PtyClient client(link);
    ASSERT_TRUE(client.ok());
    EXPECT_EQ(client.Ask(AppendCommandChecksum("%EE=00010" + std::string(32, '5'))), "$.EE\r");
  }
  sim.Signal(SIGTERM);
  const auto r = sim.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link goes with the simulator";
  const std::string eeprom = ReadFileBytes(state.path() / "eeprom.bin");
  // The file is checked after Wait, once the process has ended. The 32 digits sent are hex pairs,
  // so they come back as 16 bytes of 0x55 at the start.
  ASSERT_EQ(eeprom.size(), 2048u);
  EXPECT_EQ(eeprom.substr(0, 16), std::string(16, '\x55'));
}

}  // namespace
}  // namespace tevarro::testing
