// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/terminal_history.h"

#include <sys/stat.h>

#include <cerrno>

#include "shell/safe_file.h"

namespace tevarro {

namespace {

// Keeps the typed lines in memory, oldest first, and writes them to a file with one line per
// entry. Open and Add admit only lines that pass Storable, since a line break inside an entry
// would split it on the next read, and both use Bound to drop the oldest. Older and Newer move
// position_ through the entries.
bool Storable(std::string_view line) {
  if (line.empty() || line.size() > TerminalHistory::kMaxLineBytes) return false;
  for (char c : line)
    if (c == '\n' || c == '\r' || c == '\0') return false;
  return true;
}

}  // namespace

std::string TerminalHistory::FileText(const std::vector<std::string>& entries) {
  std::string out;
  for (const auto& e : entries) {
    out += e;
    out += '\n';
  }
  return out;
}

void TerminalHistory::Bound() {
  std::size_t bytes = 0;
  for (const auto& e : entries_) bytes += e.size() + 1;
  std::size_t drop = 0;
  // Each entry counts its LF: lines of 512 bytes take 513, so 63 of them fit in 32768 bytes and a
  // 64th pushes out the oldest, well before 500 entries.
  while (drop < entries_.size() && (entries_.size() - drop > kMaxEntries || bytes > kMaxFileBytes)) {
    bytes -= entries_[drop].size() + 1;
    ++drop;
  }
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
}

bool TerminalHistory::Open(const std::string& path, Message& error) {
  path_ = path;
  entries_.clear();
  std::string content;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
    position_ = 0;
    return true;
  }
  if (!ReadWholeFile(path, content, error)) {
    position_ = 0;
    return false;
  }
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    // A last line without LF is still read; start then passes the end and the loop stops.
    if (end == std::string::npos) end = content.size();
    std::string_view line(content.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Storable(line)) entries_.emplace_back(line);
    start = end + 1;
  }
  Bound();
  position_ = entries_.size();
  return true;
}

bool TerminalHistory::Add(std::string_view line, Message& error) {
  // Done before the early returns, so browsing ends even when the line is a repeat or cannot be
  // stored.
  position_ = entries_.size();
  draft_.clear();
  if (!Storable(line)) return true;
  if (!entries_.empty() && entries_.back() == line) return true;
  entries_.emplace_back(line);
  Bound();
  position_ = entries_.size();
  return Save(error);
}

bool TerminalHistory::Save(Message& error) {
  if (path_.empty()) return true;
  return WriteFileSafely(path_, FileText(entries_), error);
}

std::string TerminalHistory::Older(std::string_view draft) {
  if (entries_.empty()) return std::string(draft);
  // With three entries the first call saves the draft and goes from 3 to 2, the newest; further
  // calls give 1, 0 and 0 again, ignoring their draft.
  if (position_ >= entries_.size()) {
    draft_ = draft;
    position_ = entries_.size();
  }
  if (position_ > 0) --position_;
  return entries_[position_];
}

std::string TerminalHistory::Newer() {
  if (position_ >= entries_.size()) return draft_;
  ++position_;
  if (position_ == entries_.size()) return draft_;
  return entries_[position_];
}

}  // namespace tevarro
