// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line and the program's other lines on one screen: in process on a shared buffer,
// and tevarro-cli eeprom read on a real pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "run_process.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

using cli::ProgressBar;
using cli::ProgressLine;

// What a terminal shows for bytes that use carriage return, line feed (with the usual output
// processing, which starts the new line at its first column) and "erase to the end of the line"
// (ESC [ K): the screen's lines, without trailing blanks. Any other control sequence
// fails the test, as the screen could not be known.
std::vector<std::string> Screen(const std::string& bytes) {
  std::vector<std::vector<std::string>> rows(1);  // one string per cell: a UTF-8 character
  std::size_t row = 0, col = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    auto& cells = rows[row];
    if (c == '\r') {
      col = 0;
    } else if (c == '\n') {  // a terminal's output processing makes it a carriage return too
      col = 0;
      if (++row == rows.size()) rows.emplace_back();
    } else if (c == '\033') {
      if (bytes.compare(i, 3, "\033[K") != 0) {
        ADD_FAILURE() << "unexpected control sequence at " << i;
        return {};
      }
      if (cells.size() > col) cells.resize(col);
      i += 2;
    } else if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && col > 0) {
      cells[col - 1] += c;  // the rest of the character just put
    } else {
      if (cells.size() <= col) cells.resize(col + 1, " ");
      cells[col++] = std::string(1, c);
    }
  }
  std::vector<std::string> lines;
  for (const auto& cells : rows) {
    std::string line;
    for (const auto& cell : cells) line += cell;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ProgressLine, LinesOfBothStreamsGoAboveTheBarAndItsLastStateStays) {
  std::stringbuf screen;  // both streams on one terminal
  std::ostream out(&screen), err(&screen);
  {
    ProgressLine progress(out, true, err, true, [] { return 20; });
    progress.Show(ProgressBar(0, 4, "000", 4));
    out << "log one\n" << std::flush;
    progress.Show(ProgressBar(1, 4, "010", 4));
    err << "a message";  // a partial line is not broken by the bar
    progress.Show(ProgressBar(2, 4, "020", 4));
    err << ", whole\n";
    out << "log two\nlog three\n";
    progress.Show(ProgressBar(4, 4, "\xC3\xA9t\xC3\xA9 long detail", 4));  // cut to 19 characters
    progress.End();
    out << "after the end\n" << std::flush;
  }
  EXPECT_EQ(Screen(screen.str()), (std::vector<std::string>{"log one", "a message, whole", "log two", "log three",
                                                             "[####] \xC3\xA9t\xC3\xA9 long det", "after the end"}));
}

TEST(ProgressLine, NothingOfItWhenStandardErrorIsNotATerminal) {
  std::ostringstream out, err;
  std::streambuf* out_buffer = out.rdbuf();
  {
    ProgressLine progress(out, true, err, false, [] { return 80; });
    EXPECT_FALSE(progress.active());
    EXPECT_EQ(out.rdbuf(), out_buffer);
    progress.Show(ProgressBar(1, 2, "x"));
    out << "log\n";
    progress.End();
  }
  EXPECT_EQ(out.str(), "log\n");
  EXPECT_EQ(err.str(), "");
}

TEST(ProgressLine, AProgramThatEndsMidWayLeavesTheBarOnItsOwnLine) {
  std::stringbuf screen;
  std::ostream out(&screen), err(&screen);
  {
    ProgressLine progress(out, true, err, true, [] { return 0; });
    progress.Show("[##  ] 1");
    out << "no line break";
  }
  EXPECT_EQ(Screen(screen.str()), (std::vector<std::string>{"no line break", "[##  ] 1"}));
  EXPECT_EQ(screen.str().back(), '\n');
}

// Runs args with standard output and standard error on a new pseudo-terminal of the given width,
// as in a terminal window, and returns everything the terminal received.
std::string RunOnTerminal(std::vector<std::string> args, unsigned short columns, int& exit_code) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
  const std::string slave_path = ::ptsname(master);
  winsize size{};
  size.ws_row = 40;
  size.ws_col = columns;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    int slave = ::open(slave_path.c_str(), O_RDWR);
    ::ioctl(slave, TIOCSWINSZ, &size);
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::string received;
  char buffer[4096];
  while (true) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) break;  // a safety bound only
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program has ended and closed the terminal
    received.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::close(master);
  return received;
}

TEST(CliProgressOnTerminal, EepromReadShowsWholeLogLinesThenTheBarsLastStateThenTheClosingMessage) {
  TempDir data, work;
  const std::vector<std::string> args = {TEVARRO_CLI_PATH, "--data-dir", data.str(), "eeprom", "read", "--port",
                                         "sim", "--range", "all", "-o", work.str() + "e.tev", "--to", "tevarro"};
  ProcessResult piped = RunProcess(args, "");
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  const std::vector<std::string> log = Lines(piped.out);
  ASSERT_GT(log.size(), 200u);

  int exit_code = -1;
  const std::string received = RunOnTerminal(args, 60, exit_code);
  ASSERT_EQ(exit_code, 0) << received;
  // The bar was drawn while the transfer ran, not only at its end.
  EXPECT_GT(std::count(received.begin(), received.end(), '['), 100);

  std::vector<std::string> screen = Screen(received);
  ASSERT_EQ(screen.size(), log.size() + 2) << received;
  for (std::size_t i = 0; i < log.size(); ++i) ASSERT_EQ(screen[i], log[i]) << "screen line " << i;
  const std::string& bar = screen[log.size()];
  EXPECT_EQ(bar.rfind("[" + std::string(32, '#') + "] 7F0 ", 0), 0u) << bar;
  EXPECT_LT(bar.size(), 60u);
  EXPECT_EQ(screen.back() + "\n", piped.err);
}

}  // namespace
}  // namespace tevarro::testing
