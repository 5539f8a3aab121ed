// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/log_view.h"

#include "shell/text_encoding.h"

namespace tevarro {

namespace {

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    if (c < 0x80) extra = 0;
    else if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3;
    else return false;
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
  while (!line.empty() && line.front() == '\r') line.remove_prefix(1);
  return IsUtf8(line) ? std::string(line) : Cp1252ToUtf8(line);
}

void LogView::Append(std::string line) {
  lines_.push_back(std::move(line));
  appended.Emit(lines_.back());
}

void LogView::Clear() {
  lines_.clear();
  cleared.Emit();
}

std::string LogView::SaveText() const {
  std::string out;
  for (const auto& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace tevarro
