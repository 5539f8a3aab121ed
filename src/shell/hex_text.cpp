// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/hex_text.h"

#include <limits>

namespace tevarro {

namespace {

// Converts between numbers and hexadecimal text one digit at a time; a lower-case letter counts as
// no digit here, so HexToInt64 returns -1 for it.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int64_t HexToInt64(std::string_view text) {
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t value = 0;
  bool overflow = false;
  for (char c : text) {
    int digit = HexDigitValue(c);
    if (digit < 0) return -1;
    // Tested before the multiplication, which could wrap and hide the excess: 7FFFFFFFFFFFFFFF
    // still passes, 8000000000000000 sets the flag.
    if (value > (kMax - static_cast<std::uint64_t>(digit)) / 16) overflow = true;
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return overflow ? -1 : static_cast<std::int64_t>(value);
}

std::string IntToHex(std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The body runs once even for 0, which gives "0".
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
  return out;
}

}  // namespace tevarro
