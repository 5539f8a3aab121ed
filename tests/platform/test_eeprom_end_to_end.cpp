// SPDX-License-Identifier: GPL-3.0-or-later
// EEPROM read, write and verify through QSerialPort on a pseudo-terminal, the simulated decoder's
// service monitor answering on the other side.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <thread>

#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"
#include "qt_event_loop.h"
#include "shell/hex.h"
#include "session/session.h"
#include "sim/pseudo_terminal.h"
#include "sim/service_monitor.h"
#include "sim/simulated_decoder.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// Drives whole EEPROM transfers through a session and checks them from three sides: the closing
// dialog, the rows asked for in the log, and the bytes in the image and in the decoder. The
// fixture wires the session to a real serial port, a test opens that port on a pseudo-terminal,
// and Run starts a transfer and pumps the event loop until the finished signal has stored a
// result. Faults and stops are injected from status_changed handlers, which pick their moment by
// the address shown. One test replaces the simulator with its own serving thread to alter a reply.
const std::string kReadOk = "¡ Eeprom leída con éxito !";
const std::string kWriteOk = "¡ Eeprom escrita con éxito !";
const std::string kVerifyOk = "¡ Verificación completada !\n\rLos resultados se encuentran en el log.";
const std::string kRetryLimit = "Se ha llegado al limite de reintentos. \n\rContacte con el autor de este programa.";
const std::string kDiffers = "¡ Esta línea no es igual que la original !";

// A row is 16 bytes, so row 3 starts at byte 48. The result is 32 hex digits without separators,
// the form in which the image gives its rows, so the two can be compared as strings.
std::string RowHex(const sim::DecoderMemories& m, int row) {
  std::string s;
  for (int c = 0; c < 16; ++c) s += IntToHex(m.eeprom[static_cast<std::size_t>(row * 16 + c)], 2);
  return s;
}

// A session on QSerialPort, opened on whatever device path the test gives it.
class EepromOverPty : public ::testing::Test {
 protected:
  // The host's pointers are filled in before the session is built from it. The signal handler
  // added last is what lets Run see the end of a transfer.
  void SetUp() override {
    TestApplication();
    host.dialogs = &dialogs;
    host.timers = &timers;
    host.clock = &clock;
    host.serial_port = &port;
    host.stop = &stop;
    session = std::make_unique<Session>(host, dir.str());
    session->eeprom_transfer.finished.Connect([this](const EepromTransferResult& r) { result = r; });
  }
  void Open(const std::string& path) {
    SerialParameters p;
    p.port_name = path;
    Message error;
    ASSERT_TRUE(OpenOrExplain(port, p, error)) << Render(error, nullptr);
  }
  // An empty path means that the simulator could not open its terminal; the reason is then in
  // error.
  void OpenSimulator() {
    std::string error;
    std::string path = decoder.StartSerial(error);
    ASSERT_FALSE(path.empty()) << error;
    Open(path);
  }
  EepromTransfer& transfer() { return session->eeprom_transfer; }
  EepromImage& image() { return session->eeprom_image; }
  // Runs the transfer to its end and returns its closing dialog's text.
  std::string Run(EepromDirection direction) {
    // A test may call Run several times. Without these two resets the wait below would end at once
    // on the previous result, and the dialog text could be the earlier one.
    dialogs.shown.clear();
    result.reset();
    OperationContext ctx = session->Context();
    // The request is built from the length and the image as they are now, so a test sets both
    // before it calls Run.
    transfer().Start(EepromRequestFor(direction, length, image()), ctx);
    bool ended = RunEventsUntil([&] { return result.has_value(); });
    EXPECT_TRUE(ended);
    // By the time the result is in, the transfer must also have released the session's busy state
    // and enabled the work tabs again.
    EXPECT_FALSE(session->busy.Held());
    EXPECT_TRUE(session->work_tabs.Enabled());
    return dialogs.LastText();
  }
  // Recovers the order of the rows from the commands in the log, repeats included. The log grows
  // from one transfer to the next, so from_line lets a caller skip what earlier ones wrote.
  std::vector<int> RowsAsked(std::size_t from_line = 0) {
    std::vector<int> rows;
    const auto& log = session->eeprom_log.Lines();
    for (std::size_t i = from_line; i < log.size(); ++i) {
      // The row number is the two hex digits after the four-character prefix: "%EE?3F" gives 63.
      // Replies begin with "$EE" and are passed over.
      if (log[i].rfind("%EE", 0) == 0) rows.push_back(static_cast<int>(HexToInt64(log[i].substr(4, 2))));
    }
    return rows;
  }

  sim::SimulatedDecoder decoder;
  TempDir dir;
  FakeDialogs dialogs;
  QtTimerFactory timers;
  SystemClock clock;
  QtSerialPort port;
  StopFlag stop;
  HostServices host;
  std::unique_ptr<Session> session;
  EepromLength length = EepromLength::All;
  std::optional<EepromTransferResult> result;
};

struct LengthCase {
  EepromLength length;
  int selected_row;
  int first_row;
  int row_count;
};

class Lengths : public EepromOverPty, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(Lengths, ReadWriteAndVerifyCoverTheirRows) {
  const LengthCase c = GetParam();
  OpenSimulator();
  length = c.length;
  // The Low case selects row 0x50 and still expects rows 0 to 10, which shows that the selection
  // counts for nothing there.
  image().SelectRow(c.selected_row);
  const auto demo = decoder.MemoriesSnapshot();

  EXPECT_EQ(Run(EepromDirection::Read), kReadOk);
  std::vector<int> expected;
  for (int r = c.first_row; r < c.first_row + c.row_count; ++r) expected.push_back(r);
  EXPECT_EQ(RowsAsked(), expected);
  for (int r = 0; r < 128; ++r) {
    bool read = r >= c.first_row && r < c.first_row + c.row_count;
    // Rows outside the requested length must still hold the image's blank filling, 32 times F.
    ASSERT_EQ(image().RowText(r), read ? RowHex(demo, r) : std::string(32, 'F')) << r;
  }

  // Write a changed image back, then verify it, over the same rows.
  for (int r = 0; r < 128; ++r) image().SetRowText(r, std::string(30, 'A') + IntToHex(static_cast<std::uint64_t>(r), 2));
  // Remembers where the log ends now, so that RowsAsked sees the write's commands without those of
  // the read before it.
  std::size_t mark = session->eeprom_log.Lines().size();
  EXPECT_EQ(Run(EepromDirection::Write), kWriteOk);
  EXPECT_EQ(RowsAsked(mark), expected);
  const auto written = decoder.MemoriesSnapshot();
  for (int r = 0; r < 128; ++r) {
    bool sent = r >= c.first_row && r < c.first_row + c.row_count;
    // Rows that were not sent must keep the decoder's original bytes, not the changed ones waiting
    // in the image.
    ASSERT_EQ(RowHex(written, r), sent ? image().RowText(r) : RowHex(demo, r)) << r;
  }
  mark = session->eeprom_log.Lines().size();
  EXPECT_EQ(Run(EepromDirection::Verify), kVerifyOk);
  EXPECT_EQ(RowsAsked(mark), expected);
  EXPECT_TRUE(result->differing_rows.empty());
}

// Low covers 11 rows, 00 to 0A, which is 176 bytes; All covers 128 rows of 16, which is 2048.
INSTANTIATE_TEST_SUITE_P(AllLengths, Lengths,
                         ::testing::Values(LengthCase{EepromLength::All, 0, 0, 128},
                                           LengthCase{EepromLength::Low, 0x50, 0, 11},
                                           LengthCase{EepromLength::SelectedRow, 0x04, 0x04, 1}));

TEST_F(EepromOverPty, OneErrorReplyRepeatsTheRowOnce) {
  OpenSimulator();
  length = EepromLength::Low;
  sim::ServiceMonitorFaults faults;
  // The fault is set before the transfer starts, so it hits the first command: row 0 is asked for
  // twice and the rest once.
  faults.error_replies = 1;
  decoder.SetFaults(faults);
  EXPECT_EQ(Run(EepromDirection::Read), kReadOk);
  std::vector<int> expected = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(RowsAsked(), expected);
  EXPECT_EQ(image().RowText(0), RowHex(decoder.MemoriesSnapshot(), 0));
}

TEST_F(EepromOverPty, TenErrorRepliesEndTheReadAndKeepTheRowsRead) {
  OpenSimulator();
  // The faults are switched on just before the command for row 3 is written.
  bool armed = false;
  transfer().status_changed.Connect([&] {
    // The address shown is that of the row's first byte: row 3 times 16 is 48, or 030 in hex. The
    // armed flag keeps a later status change at the same address from setting the ten faults anew.
    if (!armed && Render(transfer().status().address, nullptr) == "030") {
      armed = true;
      sim::ServiceMonitorFaults faults;
      faults.error_replies = 10;
      decoder.SetFaults(faults);
    }
  });
  EXPECT_EQ(Run(EepromDirection::Read), kRetryLimit);
  EXPECT_EQ(result->ending, EepromEnding::RetryLimit);
  // Row 3 appears ten times, one command for each error reply; the tenth error ends the read with
  // no further attempt.
  std::vector<int> expected = {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  EXPECT_EQ(RowsAsked(), expected);
  const auto demo = decoder.MemoriesSnapshot();
  for (int r = 0; r < 3; ++r) EXPECT_EQ(image().RowText(r), RowHex(demo, r));
  // The row that failed stays blank, while rows 0 to 2 keep what was read.
  EXPECT_EQ(image().RowText(3), std::string(32, 'F'));
  EXPECT_TRUE(session->work_tabs.Enabled());
}

// A service monitor whose replies to one row come back with lower-case hex letters, served by
// the test itself on a pseudo-terminal.
class LowerCaseDecoder {
 public:
  // The thread starts last, because Serve uses the memories, the monitor and the open terminal
  // from its first pass.
  explicit LowerCaseDecoder(int lower_row) : lower_row_(lower_row) {
    sim::FillDemoEeprom(memories_);
    std::string error;
    EXPECT_TRUE(pty_.Open(error)) << error;
    thread_ = std::thread([this] { Serve(); });
  }
  // The thread must be joined before the members it uses are destroyed. Serve waits at most 20 ms
  // in poll, so it soon sees the flag.
  ~LowerCaseDecoder() {
    stop_ = true;
    thread_.join();
  }
  const std::string& path() const { return pty_.slave_path(); }
  const sim::DecoderMemories& memories() const { return memories_; }

 private:
  void Serve() {
    char buffer[256];
    while (!stop_) {
      pollfd p{pty_.master_fd(), POLLIN, 0};
      // A time-out or an error from poll goes back to the loop condition, which is how an idle
      // server notices stop_.
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(pty_.master_fd(), buffer, sizeof buffer);
      if (n <= 0) continue;
      // A command may arrive in several pieces, so the raw input is gathered until the monitor
      // yields a reply.
      received_.append(buffer, static_cast<std::size_t>(n));
      for (std::string reply : monitor_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
        if (received_.find("%EE?" + IntToHex(static_cast<std::uint64_t>(lower_row_), 2)) != std::string::npos) {
          // Lowers just the 32 data digits, positions 4 to 35, after the "$EE=" prefix. Whatever
          // follows them is left as the monitor made it.
          for (std::size_t i = 4; i < 36 && i < reply.size(); ++i) reply[i] = static_cast<char>(std::tolower(reply[i]));
        }
        // Forgetting the command once it is answered keeps the next rows' replies from being
        // lowered too.
        received_.clear();
        ssize_t written = write(pty_.master_fd(), reply.data(), reply.size());
        (void)written;
      }
    }
  }

  int lower_row_;
  sim::DecoderMemories memories_;
  // Built on memories_, which therefore has to be declared above it.
  sim::ServiceMonitor monitor_{memories_};
  sim::PseudoTerminal pty_;
  std::string received_;
  // Atomic because the test's thread sets it while the serving thread reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(EepromOverPty, AVerifyReportsARowThatDiffersOnlyInCase) {
  LowerCaseDecoder lower(0x06);  // row 06 holds the country's check pair B9 46: letters to lower
  Open(lower.path());
  // The image gets the decoder's own 2048 bytes, so no value differs and letter case is the one
  // thing left to report.
  image().FillEepromGrid(lower.memories().eeprom.data(), 0, 2048);
  length = EepromLength::Low;
  EXPECT_EQ(Run(EepromDirection::Verify), kVerifyOk);
  const auto& log = session->eeprom_log.Lines();
  int differing = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] != kDiffers) continue;
    ++differing;
    // The reply is logged as it came, in lower case, directly before the complaint about it.
    EXPECT_EQ(log[i - 1].substr(0, 10), "$EE=6c0000") << "the line after row 06's reply";
  }
  EXPECT_EQ(differing, 1);
  EXPECT_EQ(result->differing_rows, std::vector<int>{0x06});
}

// A stop asked for while the command for row 3F is on the wire: its reply is taken, nothing more
// goes out, and the decoder holds the new rows 00-3F and its own 40-7F.
TEST_F(EepromOverPty, AStopBetweenRowsLeavesTheDecoderWithTheRowsWrittenAndSaysSo) {
  OpenSimulator();
  const auto before = decoder.MemoriesSnapshot();
  for (int r = 0; r < 128; ++r) image().SetRowText(r, std::string(30, 'C') + IntToHex(static_cast<std::uint64_t>(r), 2));
  bool asked = false;
  transfer().status_changed.Connect([&] {
    // 3F0 is the address of row 63, since 63 times 16 is 1008. The flag makes the request go out
    // once.
    if (!asked && Render(transfer().status().address, nullptr) == "3F0") {
      asked = true;
      stop.Request();
    }
  });
  EXPECT_EQ(Run(EepromDirection::Write),
            "Escritura detenida: filas 00–3F de la Eeprom escritas, filas 40–7F sin escribir. El decodificador tiene "
            "ahora una mezcla del contenido antiguo y el nuevo: vuelva a enviar para terminar.");
  EXPECT_EQ(result->outcome, Outcome::Cancelled);
  // Counted in rows: 00 to 3F are 64 rows, so the first one not written is 0x40.
  EXPECT_EQ(result->first_not_done, 0x40u);
  std::vector<int> expected;
  for (int r = 0; r < 0x40; ++r) expected.push_back(r);
  EXPECT_EQ(RowsAsked(), expected);
  const auto after = decoder.MemoriesSnapshot();
  for (int r = 0; r < 128; ++r) {
    ASSERT_EQ(RowHex(after, r), r < 0x40 ? image().RowText(r) : RowHex(before, r)) << r;
  }
  // Sending again finishes the job.
  stop.Clear();
  EXPECT_EQ(Run(EepromDirection::Write), kWriteOk);
  EXPECT_EQ(RowHex(decoder.MemoriesSnapshot(), 0x7F), image().RowText(0x7F));
}

}  // namespace
}  // namespace tevarro::testing
