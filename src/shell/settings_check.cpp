// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings_check.h"

#include <limits>
#include <string_view>

#include "shell/configuration_lists.h"
#include "shell/display_text.h"
#include "shell/settings_store.h"

namespace tevarro {

namespace {

// The fields whose text the page filters as it is typed: what the filter would not let through
// cannot be set either (the address fields are read with upper-case hexadecimal only).
enum class TextRule { Any, Hex, Digits, ParallelAccess };
struct TextKeyRule {
  std::string_view key;
  TextRule rule;
  int max_digits;
};
constexpr TextKeyRule kTextRules[] = {
    {"DirecJtag", TextRule::Hex, 8},   {"LongJtag", TextRule::Hex, 8},     {"TrapAdr", TextRule::Hex, 8},
    {"Flash1Start", TextRule::Hex, 8}, {"Flash2Start", TextRule::Hex, 8},  {"LNB-low", TextRule::Digits, 5},
    {"LNB-high", TextRule::Digits, 5}, {"AccesoParalelo", TextRule::ParallelAccess, 0},
};

TextKeyRule TextRuleOf(std::string_view key) {
  for (const auto& r : kTextRules) {
    if (r.key == key) return r;
  }
  return {key, TextRule::Any, 0};
}

// A value as a message shows it: it came from the command line and goes back to a terminal.
std::string Shown(std::string_view text) { return EscapeControlCharacters(text); }

bool AllOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

// The row a numbered list key belongs to (Idioma0 .. Idioma14, Model1 .. Model1E); null for any
// other name, "Idioma05" and "Idiomaa" included, which the reader would never look at.
const SettingKey* ListKeyRow(std::string_view key) {
  for (const SettingKey& row : SettingKeys()) {
    if (row.kind != SettingKind::ListKeys || key.substr(0, row.key.size()) != row.key) continue;
    for (int i = row.list_first; i <= row.list_last; ++i) {
      if (ListKeyName(row.key, i) == key) return &row;
    }
  }
  return nullptr;
}

Message CheckNumber(const SettingKey& row, const std::string& key, std::string_view text) {
  const auto v = IniFile::ParseInteger(text);
  if (!v) return Message(OwnText::SettingNotANumber, {key, Shown(text)});
  if (row.kind == SettingKind::Selection) {
    // Which list entries there are is known once the written file is read back.
    return *v < -1 || *v > std::numeric_limits<int>::max()
               ? Message(OwnText::SettingNotInList, {key, Shown(text), "-1"})
               : Message();
  }
  if (row.track_bar >= 0) {
    const TrackBarEntry& t = kTrackBars[static_cast<std::size_t>(row.track_bar)];
    if (*v < t.min || *v > t.max)
      return Message(OwnText::SettingOutOfRange, {key, Shown(text), std::to_string(t.min), std::to_string(t.max)});
    return {};
  }
  // The window and dialog sizes and positions are 32-bit numbers.
  const std::int64_t low = row.lower_bound != kNoLowerBound ? row.lower_bound : std::numeric_limits<int>::min();
  if (*v < low || *v > std::numeric_limits<int>::max()) {
    return row.lower_bound != kNoLowerBound
               ? Message(OwnText::SettingBelowBound, {key, Shown(text), std::to_string(row.lower_bound)})
               : Message(OwnText::SettingOutOfRange, {key, Shown(text), std::to_string(low),
                                                      std::to_string(std::numeric_limits<int>::max())});
  }
  return {};
}

Message CheckText(const std::string& key, std::string_view text) {
  const TextKeyRule rule = TextRuleOf(key);
  switch (rule.rule) {
    case TextRule::Any: return {};
    case TextRule::Hex:
      if (text.size() > static_cast<std::size_t>(rule.max_digits) || !AllOf(text, "0123456789ABCDEF"))
        return Message(OwnText::SettingNotHex, {key, Shown(text), std::to_string(rule.max_digits)});
      return {};
    case TextRule::Digits:
      if (text.size() > static_cast<std::size_t>(rule.max_digits) || !AllOf(text, "0123456789"))
        return Message(OwnText::SettingNotDigits, {key, Shown(text), std::to_string(rule.max_digits)});
      return {};
    case TextRule::ParallelAccess: {
      const bool device = text.substr(0, 6) == "ppdev:" && text.size() > 6;
      if (text == "auto" || text == "direct" || text == "ppdev" || device) return {};
      return Message(OwnText::SettingNotParallelAccess, {key, Shown(text)});
    }
  }
  return {};
}

// What the value may be by itself, before the lists are known.
Message CheckPair(const std::string& key, std::string_view text) {
  const SettingKey* row = FindSettingKey(key);
  const SettingKey* list_row = row == nullptr ? ListKeyRow(key) : nullptr;
  if (row == nullptr && list_row == nullptr) return Message(OwnText::SettingUnknownKey, {Shown(key)});
  // The file's reader trims values and ends them at the line's end: such a value would not read
  // back as it was given.
  const bool blank_edge = !text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' ||
                                            text.back() == '\t');
  if (blank_edge || text.find_first_of("\r\n") != std::string_view::npos)
    return Message(OwnText::SettingValueNotOneLine, {key});
  if (text.empty()) return {};
  if (list_row != nullptr) {
    // DataDir + name + ".ini": a name that reaches out of the data directory is not a name.
    if (text.find('/') != std::string_view::npos || text == "." || text == ".." ||
        text.find('\0') != std::string_view::npos)
      return Message(OwnText::SettingNotAFileName, {key, Shown(text)});
    return {};
  }
  switch (row->kind) {
    case SettingKind::Integer:
    case SettingKind::Selection: return CheckNumber(*row, key, text);
    case SettingKind::Bool:
      if (text != "0" && text != "1") return Message(OwnText::SettingNotACheckState, {key, Shown(text)});
      return {};
    case SettingKind::Text: return CheckText(key, text);
    case SettingKind::ListKeys: break;
  }
  return {};
}

// The checks that need the lists built and the other values: the written file read back.
Message CheckReadBack(const IniFile& ini, const std::vector<std::pair<std::string, std::string>>& pairs,
                      const DataFolders& folders, const std::vector<std::string>& serial_ports) {
  Settings read;
  ReadSettingsFile(LayeredSettingsFile(ini, folders), read, folders, serial_ports);
  const std::string section(kSettingsSection);
  bool names_set = false, positions_set = false;
  for (const auto& [key, text] : pairs) {
    names_set = names_set || key == "Sat-A" || key == "Sat-B";
    positions_set = positions_set || key == "TCS" || key == "TPT";
    const SettingKey* row = FindSettingKey(key);
    if (row == nullptr || row->kind != SettingKind::Selection || text.empty()) continue;
    const auto v = IniFile::ParseInteger(text);
    const int size = ChoiceListSize(row->list, read);
    if (v && *v != -1 && *v >= size) return Message(OwnText::SettingNotInList, {key, Shown(text), std::to_string(size - 1)});
  }
  // The entry checks of the page would rename both satellites at the next start.
  if (names_set && read.SatA == read.SatB) return Message(OwnText::SettingSameSatelliteNames, {Shown(read.SatA)});
  // Two tables rebuilt at one offset would overwrite each other.
  if (positions_set && read.TCS >= 0 && read.TCS == read.TPT)
    return Message(OwnText::SettingSameTablePositions, {std::to_string(read.TCS)});
  return {};
}

}  // namespace

Message SetSettings(IniFile& ini, const std::vector<std::pair<std::string, std::string>>& pairs,
                    const DataFolders& folders, const std::vector<std::string>& serial_ports) {
  for (const auto& [key, text] : pairs) {
    if (Message refusal = CheckPair(key, text); !refusal.empty()) return refusal;
  }
  IniFile written = ini;
  const std::string section(kSettingsSection);
  for (const auto& [key, text] : pairs) written.WriteString(section, key, text);
  if (Message refusal = CheckReadBack(written, pairs, folders, serial_ports); !refusal.empty()) return refusal;
  ini = std::move(written);
  return {};
}

}  // namespace tevarro
