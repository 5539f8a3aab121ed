// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal's command history: the lines typed before, recalled with Up and Down, kept across
// runs in a small file of the data directory. The file is bounded (the oldest lines go first) and
// replaced safely, so a crash or a full disc never leaves half a history.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/message.h"

namespace tevarro {

class TerminalHistory {
 public:
  static constexpr std::size_t kMaxEntries = 500;
  static constexpr std::size_t kMaxLineBytes = 512;
  // The file never grows beyond this, whatever the entries.
  static constexpr std::size_t kMaxFileBytes = 32 * 1024;
  static constexpr const char* kFileName = "TerminalHistory.txt";

  // Reads path (a missing file is an empty history) and writes every later change there.
  // Unreadable lines (too long, not text) are skipped; false with the reason when the file exists
  // but cannot be read.
  bool Open(const std::string& path, Message& error);

  // A line was sent: it becomes the newest entry (a repeat of the newest is kept once); the
  // browsing position goes back to the new line. False with the reason when the file could not
  // be written (the entry is kept in memory).
  bool Add(std::string_view line, Message& error);

  // Up: the next older entry, remembering draft (the text being typed) the first time. Returns
  // the text to show; the oldest entry stays when there is none older.
  std::string Older(std::string_view draft);
  // Down: the next newer entry, and after the newest the draft again.
  std::string Newer();

  const std::vector<std::string>& Entries() const { return entries_; }
  // The file's contents for the entries: one line each, LF-terminated, UTF-8.
  static std::string FileText(const std::vector<std::string>& entries);

 private:
  bool Save(Message& error);
  void Bound();

  std::string path_;
  std::vector<std::string> entries_;  // oldest first
  std::size_t position_ = 0;          // entries_.size() when not browsing
  std::string draft_;
};

}  // namespace tevarro
