// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One progress line at the foot of a terminal. Standard output and standard error share the
// screen with it: the line is cleared before each line either of them prints and drawn again
// after, so a log line is never glued to the bar; when the work ends its last state stays,
// followed by a line break. When standard error is not a terminal nothing of it is written.
//
//   ProgressLine& progress = *ctx.progress;       // one per run, made by RunCli
//   progress.Show(ProgressBar(done, total, "7F0 1500b/s"));   // at each refresh point
//   progress.End();                               // when the operation ends
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace tevarro::cli {

class ProgressLine {
 public:
  // While the object lives, err's buffer (and out's, when out_on_screen) is wrapped so that every
  // line written through it passes the progress line. Inactive when err_on_screen is false: then
  // nothing is wrapped and Show and End do nothing. columns gives the terminal's width when the
  // line is drawn (0 when unknown); a longer text is cut to fit, as a wrapped line could not be
  // cleared.
  ProgressLine(std::ostream& out, bool out_on_screen, std::ostream& err, bool err_on_screen,
               std::function<int()> columns);
  ~ProgressLine();  // ends the line and gives the streams their buffers back
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool active() const { return active_; }
  // Shows text as the progress line in place of the previous one (the same text is not redrawn).
  // Called at an operation's refresh points; it does no pacing of its own.
  void Show(const std::string& text);
  // Leaves the last text shown on the screen with a line break; the next Show starts a new line.
  void End();

 private:
  class Filter;
  void Pass(std::streambuf& target, const std::string& text);
  void Draw();
  void Clear();

  bool active_ = false;
  std::ostream& out_;
  std::ostream& err_;
  std::streambuf* out_target_ = nullptr;  // the buffers the streams had
  std::streambuf* err_target_ = nullptr;
  std::unique_ptr<Filter> out_filter_;
  std::unique_ptr<Filter> err_filter_;
  std::function<int()> columns_;
  std::string text_;       // what the line shows
  bool showing_ = false;   // between a Show and its End
  bool drawn_ = false;     // the line is on the screen now
  bool mid_line_ = false;  // the cursor is after a partial line the program printed
};

// "[#########          ] detail": a bar of width cells for position out of maximum.
std::string ProgressBar(int position, int maximum, const std::string& detail, int width = 32);

// The width of the terminal on fd; 0 when fd is not a terminal.
int TerminalColumns(int fd);

}  // namespace tevarro::cli
