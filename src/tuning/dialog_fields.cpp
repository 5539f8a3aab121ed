// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/dialog_fields.h"

#include <cmath>

#include "shell/input_filters.h"
#include "tuning/table_records.h"

namespace tevarro {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter such as
// "ñ" counts once.
std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// The cut falls just before the lead byte of character count + 1, so a multi-byte character is not
// split.
std::string FirstUtf8Characters(std::string_view s, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == count) return std::string(s.substr(0, i));
      ++chars;
    }
  }
  return std::string(s);
}

std::string LimitTyped(std::string_view old_text, std::string filtered, std::size_t max_length) {
  // Text over the limit is refused only if it also grew: with a limit of 16, a 20-character text
  // may shrink to 19 but not grow to 21.
  if (Utf8Length(filtered) > max_length && Utf8Length(filtered) > Utf8Length(old_text)) return std::string(old_text);
  return filtered;
}

std::string EditDigitField(std::string_view old_text, std::string_view new_text, std::size_t max_length,
                           std::string_view empty_text) {
  const std::string digits = FilterDigitText(new_text, "");
  if (digits.empty()) return std::string(empty_text);
  return LimitTyped(old_text, digits, max_length);
}

std::string LeaveLimitedField(std::string_view text, std::int64_t limit, std::string_view limit_text) {
  auto v = ParseDecimal(text);
  // Text that does not parse as a number is returned unchanged.
  if (v && *v > limit) return limit_text.empty() ? std::to_string(limit) : std::string(limit_text);
  return std::string(text);
}

std::array<int, 11> DialogListColumnWidths(int width) {
  const double w = width;
  auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  std::array<int, 11> c{};
  c[0] = round(w / 20.181818);
  c[1] = round(w / 4.723404);
  for (int i = 2; i <= 8; ++i) c[static_cast<std::size_t>(i)] = round(w / 13.058823);
  c[9] = round(w / 17.76);
  int sum = 0;
  for (int i = 0; i <= 9; ++i) sum += c[static_cast<std::size_t>(i)];
  // The last column takes what the other ten and a fixed 31 pixels leave: for width 444 they are
  // 22, 94, seven of 34, and 25, so it gets 444 - 379 - 31 = 34.
  c[10] = width - sum - 31;
  return c;
}

}  // namespace tevarro
