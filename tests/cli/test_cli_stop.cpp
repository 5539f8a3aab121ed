// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT and SIGTERM during a long command, sent to a real process mid-transfer: the operation
// stops at its next safe point, says what was done and what was left, writes no partial output,
// keeps the simulated decoder's state and exits 130 or 143.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>

#include "run_process.h"
#include "shell/hex.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

namespace fs = std::filesystem;

class CliStopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shortest pauses, so that an upload gets to its data phase at once.
    const auto r = RunProcess(Args({"settings", "set", "RetardoComienzo=200", "RetardoVerificacion=200",
                                    "RetardoApertura1=50", "RetardoApertura2=50"}),
                              "");
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  std::vector<std::string> Args(std::vector<std::string> args) {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return args;
  }
  std::string Path(const std::string& name) const { return work.str() + name; }
  // A simulated decoder on a pseudo-terminal whose replies come slowly, so that a transfer is
  // surely between two rows for a while; its memories are saved in state when it ends.
  std::string StartSlowDecoder(ChildProcess& simulator) {
    const std::string port = simulator.ReadOutputLine();
    EXPECT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;
    return port;
  }
  static std::vector<std::string> SlowDecoder(const std::string& state) {
    return {"simulate", "--sim-state", state, "--fault", "split:2", "--fault", "split-delay:30"};
  }
  // Reads the command lines the transfer logs until the one for row; true when it came.
  static bool WaitForRow(ChildProcess& command, int row) {
    for (int lines = 0; lines < 400; ++lines) {
      const std::string line = command.ReadOutputLine();
      if (line.empty()) return false;
      if (line.size() > 6 && line[0] == '%' && HexToInt64(line.substr(4, 2)) == row) return true;
    }
    return false;
  }
  // The first row not done, as the message names it ("filas 00–1A ... filas 1B–7F sin ...").
  static int FirstRowLeft(const std::string& err) {
    std::smatch m;
    if (!std::regex_search(err, m, std::regex("filas ([0-9A-F]{2})\xE2\x80\x93" "7F sin"))) return -1;
    return static_cast<int>(HexToInt64(m[1].str()));
  }
  std::string DemoEeprom() {
    const auto r = RunProcess(Args({"eeprom", "read", "--port", "sim", "-o", Path("demo.bin"), "--to", "bin"}), "");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFileBytes(Path("demo.bin"));
  }
  TempDir data, work;
};

TEST_F(CliStopTest, ReadAndVerifyStopBetweenRowsOnSigintAndWriteNoFile) {
  fs::create_directory(Path("state"));
  ChildProcess simulator(Args(SlowDecoder(Path("state"))));
  const std::string port = StartSlowDecoder(simulator);
  WriteFileBytes(Path("image.bin"), DemoEeprom());
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"eeprom", "read", "--port", port, "-o", Path("out.txt"), "--to", "tevarro"}, "Lectura detenida: filas 00"},
      {{"eeprom", "verify", "--port", port, Path("image.bin"), "--from", "bin"}, "Verificación detenida: filas 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ChildProcess command(Args(c.args));
    command.CloseInput();
    ASSERT_TRUE(WaitForRow(command, 5));
    command.Signal(SIGINT);
    const auto r = command.Wait();
    EXPECT_EQ(r.exit_code, 130) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    const int left = FirstRowLeft(r.err);
    EXPECT_GE(left, 6) << r.err;
    EXPECT_LT(left, 0x7F) << "stopped long before the end";
    EXPECT_FALSE(fs::exists(Path("out.txt"))) << "half an image must not pass for the decoder's EEPROM";
  }
  simulator.Signal(SIGTERM);
  EXPECT_EQ(simulator.Wait().exit_code, 0);
}

TEST_F(CliStopTest, AWriteStoppedBySigtermLeavesTheDecoderWithExactlyTheRowsItNames) {
  const std::string demo = DemoEeprom();
  ASSERT_EQ(demo.size(), 2048u);
  fs::create_directory(Path("state"));
  WriteFileBytes(Path("new.bin"), std::string(2048, '\xAB'));
  ChildProcess simulator(Args(SlowDecoder(Path("state"))));
  const std::string port = StartSlowDecoder(simulator);
  ChildProcess write(Args({"eeprom", "write", "--port", port, Path("new.bin"), "--from", "bin"}));
  write.CloseInput();
  ASSERT_TRUE(WaitForRow(write, 8));
  write.Signal(SIGTERM);
  const auto r = write.Wait();
  EXPECT_EQ(r.exit_code, 143) << r.err;
  EXPECT_NE(r.err.find("Escritura detenida: filas 00"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("sin escribir"), std::string::npos) << r.err;
  const int left = FirstRowLeft(r.err);
  ASSERT_GE(left, 9) << r.err;
  // The decoder's memories as it saves them when it ends.
  simulator.Signal(SIGTERM);
  ASSERT_EQ(simulator.Wait().exit_code, 0);
  const std::string eeprom = ReadFileBytes(Path("state/eeprom.bin"));
  ASSERT_EQ(eeprom.size(), 2048u);
  const std::size_t boundary = static_cast<std::size_t>(left) * 16;
  EXPECT_EQ(eeprom.substr(0, boundary), std::string(boundary, '\xAB')) << "the rows it says were written";
  EXPECT_EQ(eeprom.substr(boundary), demo.substr(boundary)) << "the rows it says were not";
}

TEST_F(CliStopTest, AnUploadStopsBetweenBytesClosesTheLinkAndKeepsTheSimulatorsState) {
  std::string image(0x200000, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13 + (i >> 11));
  WriteFileBytes(Path("image.bin"), image);
  fs::create_directory(Path("state"));
  ChildProcess upload(
      Args({"firmware", "upload", Path("image.bin"), "--port", "sim", "--lpt", "sim", "--sim-state", Path("state")}));
  upload.CloseInput();
  // The line logged just before the byte loop.
  for (std::string line; (line = upload.ReadOutputLine()) != "Enviando archivo...";) ASSERT_FALSE(line.empty());
  upload.Signal(SIGTERM);
  const auto r = upload.Wait();
  EXPECT_EQ(r.exit_code, 143) << r.err;
  EXPECT_NE(r.err.find("Envío detenido: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" de 2097152 bytes enviados"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Cerrando LPT1\n"), std::string::npos) << "the link is closed properly: " << r.out;
  EXPECT_EQ(r.out.find("%DL?"), std::string::npos) << "no verification query after a stop";
  EXPECT_EQ(r.err.find("completada con éxito"), std::string::npos) << r.err;
  // The state was saved, and the loader never programmed the unfinished image.
  ASSERT_TRUE(fs::exists(Path("state/eeprom.bin")));
  const std::string flash1 = fs::exists(Path("state/flash1.bin")) ? ReadFileBytes(Path("state/flash1.bin")) : "";
  EXPECT_NE(flash1.substr(0, image.size()), image);
}

TEST_F(CliStopTest, TheTerminalStopsAtACommandBoundaryOnSigint) {
  ChildProcess terminal(Args({"terminal", "--port", "sim"}));
  terminal.Write("%PR?\n");
  EXPECT_EQ(terminal.ReadOutputLine(), "%PR?C2");
  EXPECT_EQ(terminal.ReadOutputLine(), "$.PR");
  // Waiting for the next line of its input now.
  terminal.Signal(SIGINT);
  const auto r = terminal.Wait();
  EXPECT_EQ(r.exit_code, 130) << r.err;
  EXPECT_EQ(r.err, "Terminal detenido: 1 órdenes enviadas; el resto de la entrada no se ha enviado.\n");
}

}  // namespace
}  // namespace tevarro::testing
