// SPDX-License-Identifier: GPL-3.0-or-later
// QSerialPort on the simulated decoder's pseudo-terminal, the session's serial link on top.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"
#include "qt_event_loop.h"
#include "shell/hex.h"
#include "session/session.h"
#include "sim/simulated_decoder.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

using Lines = std::vector<std::string>;

// The settings the program starts with: 7 data bits, odd parity, XON/XOFF. A pseudo-terminal
// only does 8N1, and must take these without an error.
SerialParameters StartupParameters(const std::string& port) {
  SerialParameters p;
  p.port_name = port;
  return p;
}

class SerialEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    decoder.WithMemories([](sim::DecoderMemories& m) {
      for (int i = 0; i < 2048; ++i) m.eeprom[i] = static_cast<std::uint8_t>(255 - i % 256);
    });
    std::string error;
    path = decoder.StartSerial(error);
    ASSERT_FALSE(path.empty()) << error;
    host.dialogs = &dialogs;
    host.timers = &timers;
    host.clock = &clock;
    host.serial_port = &port;
    session = std::make_unique<Session>(host, dir.str());
  }

  bool Open(Message& error) { return OpenOrExplain(port, StartupParameters(path), error); }
  // A message as a window set to English shows it.
  static std::string English(const Message& m) {
    MessageCatalogue english;
    english.SetLocale("en");
    return Render(m, english);
  }
  SerialLink& link() { return session->serial_link; }
  bool WaitForReply() {
    return RunEventsUntil([&] { return !link().ReplyTimerActive(); });
  }
  // Sends input as the terminal page does; the checksum as the settings say.
  bool Send(const std::string& input) {
    OperationContext ctx = session->Context();
    return session->terminal.Start(TerminalCommand{input, session->settings.Checksum}, ctx);
  }
  std::string TerminalLine(const std::string& input) {
    Send(input);
    if (!WaitForReply()) return "(no reply)";
    return session->terminal_log.Lines().back();
  }

  sim::SimulatedDecoder decoder;
  std::string path;
  TempDir dir;
  FakeDialogs dialogs;
  QtTimerFactory timers;
  SystemClock clock;
  QtSerialPort port;
  HostServices host;
  std::unique_ptr<Session> session;
};

TEST_F(SerialEndToEndTest, TheTerminalLogShowsCommandAndReply) {
  Message error;
  ASSERT_TRUE(Open(error)) << English(error);
  EXPECT_TRUE(error.empty());
  Send("%EE?00010");
  ASSERT_TRUE(WaitForReply());
  const Lines& log = session->terminal_log.Lines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "%EE?00010F1");
  EXPECT_EQ(log[1].substr(0, 36), "$EE=FFFEFDFCFBFAF9F8F7F6F5F4F3F2F1F0");
  EXPECT_EQ(log[1].back(), '\r');
  EXPECT_TRUE(dialogs.shown.empty()) << "the pseudo-terminal's missing control lines are not an error";
}

TEST_F(SerialEndToEndTest, RepliesAreDispatchedByKindAndEachHandlerSendsTheNext) {
  Message error;
  ASSERT_TRUE(Open(error)) << English(error);
  // A client of the read route that asks for the next row from inside the receive event.
  struct RowReader final : SerialClient {
    SerialLink& link;
    WorkTabs& tabs;
    Lines rows;
    RowReader(SerialLink& l, WorkTabs& t) : link(l), tabs(t) {}
    void OnLine(const std::string& line) override {
      rows.push_back(line.substr(4, 32));
      if (rows.size() < 4) link.SendCommand(AppendCommandChecksum("%EE?" + IntToHex(rows.size(), 2) + "010"));
      else tabs.EnableWorkTabs();
    }
    void OnReplyTimeout() override {}
  } reader(link(), session->work_tabs);
  const Lines& rows = reader.rows;
  link().SetClient(ReplyRoute::EepromRead, &reader);
  // Split replies must still arrive as one line each.
  sim::ServiceMonitorFaults faults;
  faults.split_chunks = 3;
  faults.split_delay_ms = 20;
  decoder.SetFaults(faults);
  session->work_tabs.DisableWorkTabs();
  link().SetOperationKind(OperationKind::EepromReadAll);
  link().SendCommand("%EE?00010F1");
  ASSERT_TRUE(RunEventsUntil([&] { return session->work_tabs.Enabled(); }));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], "EFEEEDECEBEAE9E8E7E6E5E4E3E2E1E0");
  EXPECT_EQ(rows[3], "CFCECDCCCBCAC9C8C7C6C5C4C3C2C1C0");
  EXPECT_EQ(session->eeprom_log.Lines().size(), 4u) << "the commands; the client here logs no replies";
  EXPECT_EQ(session->terminal_log.Lines().size(), 4u);
}

TEST_F(SerialEndToEndTest, ErrorRepliesAndLoaderCommandsReachTheTerminal) {
  Message error;
  ASSERT_TRUE(Open(error)) << English(error);
  EXPECT_EQ(TerminalLine("%PR?"), "$.PR\r");
  session->settings.Checksum = false;
  EXPECT_EQ(TerminalLine("%PR?C3"), "$?C0\r");
  session->settings.Checksum = true;
  EXPECT_EQ(TerminalLine("%DL=7FE00000000010000100"), "$.DL\r");
}

TEST_F(SerialEndToEndTest, AFailedOpenLeavesTheLinkUsable) {
  Message error;
  EXPECT_FALSE(OpenOrExplain(port, StartupParameters("/dev/ttyTEVARRO-missing"), error));
  EXPECT_NE(English(error).find("does not exist"), std::string::npos) << English(error);
  EXPECT_NE(English(error).find("cable"), std::string::npos) << English(error);
  EXPECT_FALSE(port.IsOpen());

  // A command on the closed port: the write error is shown, the time-out is armed.
  Send("%PR?");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(dialogs.shown[0].message.Mentions(OwnText::SerialPortNotOpen));
  EXPECT_TRUE(link().ReplyTimerActive());
  link().OnReplyTimeout();
  EXPECT_FALSE(session->busy.Held());

  ASSERT_TRUE(Open(error)) << English(error);
  EXPECT_EQ(TerminalLine("%PR?"), "$.PR\r");
}

TEST_F(SerialEndToEndTest, APortWithoutPermissionSaysWhichGroupGivesIt) {
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // As an ordinary user the device is now out of reach; root is not refused, so its test drops
  // to the unprivileged "nobody" in a child process first.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    QtSerialPort restricted;
    Message reason;
    const bool opened = OpenOrExplain(restricted, StartupParameters(path), reason);
    const std::string message = English(reason);
    [[maybe_unused]] auto n = ::write(pipe_fds[1], message.data(), message.size());
    ::_exit(opened ? 1 : 0);
  }
  ::close(pipe_fds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) {
    // A container may forbid giving up root (no CAP_SETUID, or user 65534 not mapped).
    ::chmod(path.c_str(), st.st_mode & 07777);
    GTEST_SKIP() << "cannot drop to an unprivileged user here";
  }
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the open should have failed";
  EXPECT_NE(message.find("No permission"), std::string::npos) << message;
  EXPECT_NE(message.find("usermod"), std::string::npos) << message;

  // The link is still usable by whoever may open the port.
  ::chmod(path.c_str(), st.st_mode & 07777);
  Message error;
  ASSERT_TRUE(Open(error)) << English(error);
  EXPECT_EQ(TerminalLine("%PR?"), "$.PR\r");
}

TEST_F(SerialEndToEndTest, AnotherProgramHoldingThePortIsNamedAsSuch) {
  Message error;
  ASSERT_TRUE(Open(error)) << English(error);
  if (::geteuid() == 0) GTEST_SKIP() << "root opens an exclusively held terminal anyway";
  QtSerialPort second;
  EXPECT_FALSE(OpenOrExplain(second, StartupParameters(path), error));
  EXPECT_NE(English(error).find("in use by another program"), std::string::npos) << English(error);
}

TEST_F(SerialEndToEndTest, ReconfiguringAnOpenPortKeepsItWorking) {
  Message error;
  ASSERT_TRUE(Open(error)) << English(error);
  SerialParameters p = StartupParameters(path);
  p.baud = 115200;
  p.data_bits = 8;
  p.parity = Parity::Even;
  p.flow = FlowControl::Hardware;
  ASSERT_TRUE(port.Configure(p, error)) << English(error);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(TerminalLine("%PR?"), "$.PR\r");
}

TEST(SerialDevicePathTest, NamesWithoutAFolderAreTakenFromDev) {
  EXPECT_EQ(SerialDevicePath("ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(SerialDevicePath("/dev/pts/3"), "/dev/pts/3");
  EXPECT_EQ(SerialDevicePath("./link"), "./link");
}

}  // namespace
}  // namespace tevarro::testing
