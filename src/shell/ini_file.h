// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// INI files in the form the existing settings and language files use, so they stay exchangeable:
// Windows-1252 text on disk, the whole file
// read at once into lines, sections matched without regard to case, keys with it, values trimmed.
// In memory every text is UTF-8.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shell/message.h"

namespace tevarro {

// Settings, language, symbol-rate, flash-chip and model files are a few KiB to a few dozen.
inline constexpr std::uint64_t kMaxIniFileBytes = 1 << 20;

class IniFile {
 public:
  IniFile() = default;
  // Reads path; a missing or unreadable file reads as empty.
  static IniFile Load(const std::string& path);

  // The value of key in section, trimmed; default_value when missing or empty.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& default_value) const;
  // Decimal with an optional sign, "$" hexadecimal, or "0x"/"0X" hexadecimal when longer than two
  // characters; default_value when missing, empty, not a number or out of the 64-bit range.
  std::int64_t ReadInteger(const std::string& section, const std::string& key, std::int64_t default_value) const;
  // Read as an integer: non-zero is true.
  bool ReadBool(const std::string& section, const std::string& key, bool default_value) const;

  // An existing key line is replaced in place; a new key is inserted as the last line of its
  // section; a missing section is appended (an empty line, the header, the key line).
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int64_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // Writes the whole file at once, safely (a new file renamed over the old); false with the reason.
  bool Save(const std::string& path, Message& error) const;

  // The lines, UTF-8, without line terminators.
  const std::vector<std::string>& Lines() const { return lines_; }
  static IniFile FromText(const std::string& utf8_text);

  // The file's bytes as they are on disk (Windows-1252), and the text those bytes make.
  static IniFile FromBytes(std::string_view cp1252_bytes);
  std::string ToBytes() const;

  // Whether the section exists; whether the key has a line in it (empty value included).
  bool HasSection(const std::string& section) const;
  bool HasKey(const std::string& section, const std::string& key) const;

  // Every key of section with its trimmed value (the first line of a repeated key wins, as for
  // ReadString); for files read whole, such as a flash chip's thousand block keys.
  std::unordered_map<std::string, std::string> SectionValues(const std::string& section) const;

  // The integer rules of ReadInteger applied to a text; empty when it is not a number.
  static std::optional<std::int64_t> ParseInteger(std::string_view text);

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t FindSection(const std::string& section) const;
  std::size_t SectionEnd(std::size_t header) const;
  std::size_t FindKey(std::size_t header, const std::string& key) const;
  void BuildIndex();
  void IndexLine(std::size_t line);
  void ShiftIndex(std::size_t from);

  std::vector<std::string> lines_;
  // Where each section and key is, kept up to date by every write: a language file has hundreds
  // of keys, and looking each one up by scanning the lines made loading it quadratic.
  // Sections are numbered in file order; a key is known by its section's number, which stays
  // the same when a key line is inserted above.
  struct KeyRef {
    std::size_t section;
    std::string key;
    bool operator==(const KeyRef&) const = default;
  };
  struct KeyRefHash {
    std::size_t operator()(const KeyRef& ref) const noexcept {
      return std::hash<std::string>()(ref.key) ^ (ref.section * 0x9E3779B97F4A7C15ull);
    }
  };
  std::size_t SectionNumber(std::size_t header) const;
  std::unordered_map<std::string, std::size_t> section_numbers_;  // folded name -> first section
  std::vector<std::size_t> header_lines_;                         // by section number, ascending
  std::unordered_map<KeyRef, std::size_t, KeyRefHash> key_lines_;  // first line of a key in a section
  // Line ends are written as the file had them; a new file gets CR LF, as Windows tools expect.
  bool crlf_ = true;
};

}  // namespace tevarro
