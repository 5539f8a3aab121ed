// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/input_filters.h"

#include <cctype>
#include <cstdint>

#include "shell/hex_text.h"

namespace tevarro {

// Reduces free text to usable values: two filters drop unfit characters and return the caller's
// fallback, itself unfiltered, when nothing is left, and two functions read an address or a size.
std::string FilterHexText(std::string_view text, std::string_view empty_value) {
  std::string out;
  for (char c : text) {
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F')) out += u;
  }
  if (out.empty()) return std::string(empty_value);
  return out;
}

std::string FilterDigitText(std::string_view text, std::string_view default_text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out += c;
  }
  if (out.empty()) return std::string(default_text);
  return out;
}

std::string AlignTrapAddress(std::string_view hex_text) {
  // Needs upper-case digits, as FilterHexText gives them; "1003" loses its two low bits and
  // becomes "00001000".
  std::int64_t value = HexToInt64(hex_text);
  // The trap routine lives at a 32-bit address; a text too long for one keeps its low 32 bits.
  auto address = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)) & ~std::uint32_t{3};
  return IntToHex(address, 8);
}

bool CaptureSizeOf(std::string_view item, int& width, int& height) {
  auto number = [](std::string_view digits, int& out) {
    if (digits.size() != 3) return false;
    out = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  if (item.size() < 9) return false;
  int w = 0;
  int h = 0;
  // Characters 3 to 5 are not looked at: "640 x 480" gives 640 and 480. The caller's width and
  // height change only when both parse.
  if (!number(item.substr(0, 3), w) || !number(item.substr(6, 3), h)) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace tevarro
