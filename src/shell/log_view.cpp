// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/log_view.h"

#include "shell/display_text.h"
#include "shell/text_encoding.h"

namespace tevarro {

namespace {

// Walks the text one sequence at a time; the lead byte tells how many continuation bytes must
// follow. A lone E9, which is é in Windows-1252, needs two more and fails, so LogLineText then
// converts the line. An empty text passes.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    if (c < 0x80) extra = 0;
    else if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3;
    else return false;
    // The last continuation byte must lie inside the text, or the loop below would read past its
    // end.
    if (i + extra >= text.size() && extra > 0) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::string LogLineText(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // A peer that ends its lines with CR LF leaves the line feed at the start of the next line.
  while (!line.empty() && (line.front() == '\r' || line.front() == '\n')) line.remove_prefix(1);
  return IsUtf8(line) ? EscapeControlCharacters(line) : Cp1252ToUtf8(EscapeControlBytes(line));
}

// Negative times count as midnight and the hours wrap after 24: 3723045 gives 01:02:03.045.
std::string TimeOfDayText(std::int64_t ms) {
  if (ms < 0) ms = 0;
  auto two = [](std::int64_t v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); };
  const std::int64_t h = (ms / 3600000) % 24, m = (ms / 60000) % 60, s = (ms / 1000) % 60, f = ms % 1000;
  return two(h) + ':' + two(m) + ':' + two(s) + '.' + static_cast<char>('0' + f / 100) + two(f % 100);
}

std::string HexBytesText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

void LogView::Append(const Message& note) { Add(note, LogLineKind::Note); }

void LogView::Append(std::string line) {
  // Has to be read before the line is moved from in the next statement.
  const bool reply = !line.empty() && line.back() == '\r';
  Append(std::move(line), reply ? LogLineKind::Received : LogLineKind::Note);
}

void LogView::Append(std::string line, LogLineKind kind) { Add(Message::Raw(std::move(line)), kind); }

// The entry is stored before the signal goes out, so a handler already finds it in Entries(). The
// reference it receives points into entries_ and must not be kept, since a later append may move
// the entries.
void LogView::Add(Message text, LogLineKind kind) {
  entries_.push_back({std::move(text), {kind, now_ms_ ? now_ms_() : -1}});
  appended.Emit(entries_.back());
}

void LogView::Clear() {
  entries_.clear();
  cleared.Emit();
}

// An index past the end gives an empty text. Rendering happens at each call, so a change of
// language in the catalogue shows in old lines too.
std::string LogView::Line(std::size_t i) const {
  return i < entries_.size() ? Render(entries_[i].text, catalogue_) : std::string();
}

std::vector<std::string> LogView::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) lines.push_back(Line(i));
  return lines;
}

std::vector<LogLineInfo> LogView::Info() const {
  std::vector<LogLineInfo> info;
  info.reserve(entries_.size());
  for (const LogEntry& e : entries_) info.push_back(e.info);
  return info;
}

// A line without a time gets no placeholder, so its text starts further left than that of timed
// lines.
std::string LogView::SaveText(const LogSaveOptions& options) const {
  std::string out;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const LogLineInfo& info = entries_[i].info;
    if (options.timestamps && info.time_ms >= 0) out += TimeOfDayText(info.time_ms) + ' ';
    if (options.mark_direction)
      out += info.kind == LogLineKind::Sent ? "> " : info.kind == LogLineKind::Received ? "< " : "  ";
    out += Line(i);
    out += "\r\n";
  }
  return out;
}

}  // namespace tevarro
