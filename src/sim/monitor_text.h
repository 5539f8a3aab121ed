// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hexadecimal text and the command checksum as the decoder's service monitor reads and writes
// them: upper-case digits only, and a checksum that is the complement of the XOR of every
// character after the lead "%".
#include <cstdint>
#include <string>
#include <string_view>

namespace tevarro::sim {

// The value of upper-case hexadecimal digits; -1 for an empty text or any other character.
inline std::int64_t ParseMonitorHex(std::string_view text) {
  if (text.empty()) return -1;
  std::int64_t v = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    v = v * 16 + digit;
  }
  return v;
}

// value in upper-case hexadecimal, zero-padded to digits.
inline std::string MonitorHex(std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return out;
}

// text followed by its two checksum digits; the lead character is not covered.
inline std::string WithMonitorChecksum(std::string_view text) {
  std::uint8_t x = 0;
  for (std::size_t i = 1; i < text.size(); ++i) x = static_cast<std::uint8_t>(x ^ static_cast<std::uint8_t>(text[i]));
  return std::string(text) + MonitorHex(static_cast<std::uint8_t>(~x), 2);
}

}  // namespace tevarro::sim
