// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ini_file.h"

#include <algorithm>
#include <limits>

#include "shell/safe_file.h"
#include "shell/text_encoding.h"

namespace tevarro {

namespace {

// Blanks are every control character and the space, as the Windows tools trimmed them.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Case folding for section names: ASCII letters and the accented capitals of Latin-1 (UTF-8 C3 80
// to C3 9E, except the multiplication sign), so "[ESPAÑOL]" is the section "Español".
std::string Fold(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (b >= 'A' && b <= 'Z') {
      out[i] = static_cast<char>(b + 32);
    } else if (b == 0xC3 && i + 1 < out.size()) {
      auto n = static_cast<unsigned char>(out[i + 1]);
      if (n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = static_cast<char>(n + 32);
      ++i;
    }
  }
  return out;
}

// A trimmed line "[...]" is a section header; name receives what is between the brackets.
bool IsHeader(std::string_view line, std::string_view* name = nullptr) {
  std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  if (name != nullptr) *name = t.substr(1, t.size() - 2);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Line terminators inside a value or key would make new lines of the file.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

std::vector<std::string> SplitLines(std::string_view text, bool& crlf) {
  std::vector<std::string> lines;
  bool style_known = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    bool pair = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (!style_known) {
      crlf = c == '\r';
      style_known = true;
    }
    if (pair) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
  std::string bytes;
  Message error;
  if (!ReadWholeFile(path, bytes, error, kMaxIniFileBytes)) return IniFile();
  return FromBytes(bytes);
}

IniFile IniFile::FromBytes(std::string_view cp1252_bytes) { return FromText(Cp1252ToUtf8(cp1252_bytes)); }

IniFile IniFile::FromText(const std::string& utf8_text) {
  IniFile ini;
  ini.lines_ = SplitLines(utf8_text, ini.crlf_);
  ini.BuildIndex();
  return ini;
}

void IniFile::BuildIndex() {
  section_numbers_.clear();
  header_lines_.clear();
  key_lines_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) IndexLine(i);
}

// Lines are indexed in file order, so the first header of a name and the first line of a key
// win, as a scan from the top would find them. Key lines before the first header belong to no
// section and are never found.
void IniFile::IndexLine(std::size_t line) {
  std::string_view name;
  if (IsHeader(lines_[line], &name)) {
    section_numbers_.emplace(Fold(name), header_lines_.size());
    header_lines_.push_back(line);
    return;
  }
  std::string_view text = lines_[line];
  std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return;
  auto after = std::upper_bound(header_lines_.begin(), header_lines_.end(), line);
  if (after == header_lines_.begin()) return;
  const auto section = static_cast<std::size_t>(after - header_lines_.begin()) - 1;
  key_lines_.emplace(KeyRef{section, std::string(Trim(text.substr(0, eq)))}, line);
}

// A key line inserted at from moves every later line down by one.
void IniFile::ShiftIndex(std::size_t from) {
  for (std::size_t& line : header_lines_) {
    if (line >= from) ++line;
  }
  for (auto& entry : key_lines_) {
    if (entry.second >= from) ++entry.second;
  }
}

std::size_t IniFile::SectionNumber(std::size_t header) const {
  return static_cast<std::size_t>(std::lower_bound(header_lines_.begin(), header_lines_.end(), header) -
                                  header_lines_.begin());
}

std::string IniFile::ToBytes() const {
  const char* end = crlf_ ? "\r\n" : "\n";
  std::string text;
  for (const auto& line : lines_) {
    text += line;
    text += end;
  }
  return Utf8ToCp1252(text);
}

std::size_t IniFile::FindSection(const std::string& section) const {
  auto found = section_numbers_.find(Fold(section));
  return found == section_numbers_.end() ? kNone : header_lines_[found->second];
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
  const std::size_t next = SectionNumber(header) + 1;
  return next < header_lines_.size() ? header_lines_[next] : lines_.size();
}

std::size_t IniFile::FindKey(std::size_t header, const std::string& key) const {
  if (header == kNone) return kNone;
  auto found = key_lines_.find(KeyRef{SectionNumber(header), key});
  return found == key_lines_.end() ? kNone : found->second;
}

bool IniFile::HasSection(const std::string& section) const { return FindSection(section) != kNone; }

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
  return FindKey(FindSection(section), key) != kNone;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& default_value) const {
  std::size_t line = FindKey(FindSection(section), key);
  if (line == kNone) return default_value;
  std::string_view text = lines_[line];
  std::string_view value = Trim(text.substr(text.find('=') + 1));
  if (value.empty()) return default_value;
  return std::string(value);
}

std::unordered_map<std::string, std::string> IniFile::SectionValues(const std::string& section) const {
  std::unordered_map<std::string, std::string> values;
  std::size_t header = FindSection(section);
  if (header == kNone) return values;
  std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    std::string_view line = lines_[i];
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    values.emplace(std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))));
  }
  return values;
}

std::optional<std::int64_t> IniFile::ParseInteger(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // Accumulated as a magnitude so that the most negative value still fits.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(
                                                                      std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (char c : text) {
    int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    if (magnitude > (limit - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base)) return std::nullopt;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  if (negative) return static_cast<std::int64_t>(0 - magnitude);
  return static_cast<std::int64_t>(magnitude);
}

std::int64_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int64_t default_value) const {
  std::string text = ReadString(section, key, "");
  if (text.empty()) return default_value;
  return ParseInteger(text).value_or(default_value);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool default_value) const {
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string line = OneLine(key) + "=" + OneLine(value);
  std::size_t header = FindSection(section);
  if (header == kNone) {
    // Every new section, the first of an empty file too, is preceded by an empty line, so that a
    // file written afresh has the same bytes as one that grew section by section.
    lines_.emplace_back();
    lines_.push_back("[" + OneLine(section) + "]");
    lines_.push_back(line);
    IndexLine(lines_.size() - 2);
    IndexLine(lines_.size() - 1);
    return;
  }
  std::size_t existing = FindKey(header, key);
  if (existing != kNone) {
    lines_[existing] = line;
    // The key is the same, but a value ending in "]" can turn the line into a header.
    if (IsHeader(line)) BuildIndex();
    return;
  }
  const std::size_t at = SectionEnd(header);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
  if (IsHeader(line)) {
    BuildIndex();
    return;
  }
  if (at + 1 < lines_.size()) ShiftIndex(at);
  // A key that OneLine changed, or one holding "=", is found under another name, or never.
  IndexLine(at);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool IniFile::Save(const std::string& path, Message& error) const {
  return WriteFileSafely(path, ToBytes(), error);
}

}  // namespace tevarro
