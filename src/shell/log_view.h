// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only line log (EepromLog, TerminalLog, FirmwareLog, JtagLog). Lines are only appended;
// the user may clear it, copy a selection or save it. The program's own lines are kept as
// messages, so that they are shown in the language chosen when they are shown; the lines that
// went over the wire are kept as the bytes they were.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/message.h"
#include "shell/observable.h"

namespace tevarro {

// A log line as a window or a terminal shows it: UTF-8 (wire bytes that are not UTF-8 are read as
// Windows-1252), without the line ends around it, and with the control characters inside it shown
// as \xNN (EscapeControlCharacters), so that no peer can drive a terminal or forge a line.
std::string LogLineText(std::string_view line);

// Which way a line went: a command written to the port, a line received from it, or a text of
// the program's own (a result, the no-reply text).
enum class LogLineKind : std::uint8_t { Note, Sent, Received };

// What is known of a line besides its text.
struct LogLineInfo {
  LogLineKind kind = LogLineKind::Note;
  std::int64_t time_ms = -1;  // milliseconds since local midnight; -1 when no clock was given
};

// Extras of a saved log, off by default so that a saved log keeps its plain form.
struct LogSaveOptions {
  bool mark_direction = false;  // "> " before sent lines, "< " before received, "  " before notes
  bool timestamps = false;      // "HH:MM:SS.mmm " before every line that has a time
};

// "HH:MM:SS.mmm" of a time of day in milliseconds.
std::string TimeOfDayText(std::int64_t ms);
// The bytes of a line as upper-case hex pairs separated by blanks ("25 50 52 0D").
std::string HexBytesText(std::string_view bytes);

struct LogEntry {
  Message text;  // a wire line is one raw value
  LogLineInfo info;
};

class LogView {
 public:
  // catalogue: the language its lines are rendered in (null: the built-in Spanish).
  explicit LogView(const MessageCatalogue* catalogue = nullptr) : catalogue_(catalogue) {}

  // A line of the program's own.
  void Append(const Message& note);
  void Append(Key key) { Append(Message(key)); }
  // A line as it went over the wire: a line without a kind that ends in a carriage return is a
  // received reply (every reply line does), any other line a note.
  void Append(std::string line);
  void Append(std::string line, LogLineKind kind);
  void Clear();
  const std::vector<LogEntry>& Entries() const { return entries_; }
  // Entry i in the catalogue's language.
  std::string Line(std::size_t i) const;
  // Every line so rendered.
  std::vector<std::string> Lines() const;
  std::vector<LogLineInfo> Info() const;
  const MessageCatalogue* catalogue() const { return catalogue_; }
  // The time of day each appended line gets (the host's clock); none without one.
  void SetTimeSource(std::function<std::int64_t()> now_ms) { now_ms_ = std::move(now_ms); }
  // Every line followed by carriage return and line feed, as the log is saved to a file. Lines
  // from the wire keep the bytes they came with: the file is the record of the traffic, read with
  // an editor or the hex view, not a terminal.
  std::string SaveText() const { return SaveText(LogSaveOptions{}); }
  std::string SaveText(const LogSaveOptions& options) const;

  Signal<const LogEntry&> appended;
  Signal<> cleared;

 private:
  void Add(Message text, LogLineKind kind);

  const MessageCatalogue* catalogue_;
  std::vector<LogEntry> entries_;
  std::function<std::int64_t()> now_ms_;
};

}  // namespace tevarro
