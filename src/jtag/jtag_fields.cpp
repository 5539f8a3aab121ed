// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_fields.h"

#include <limits>

#include "shell/hex_text.h"
#include "shell/input_filters.h"

namespace tevarro {

std::string EditJtagAddress(std::string_view text) { return FilterHexText(text, kJtagAddresses[0]); }

// A text that does not parse becomes 00000000. The mask rounds down to a whole word: 401289A3
// gives 401289A0.
std::string LeaveJtagAddress(std::string_view text) {
  std::string t(text.size() > 8 ? kJtagAddresses[0] : text);
  const std::int64_t v = HexToInt64(t);
  return IntToHex(static_cast<std::uint64_t>(v < 0 ? 0 : v) & 0xFFFFFFFCu, 8);
}

std::string EditJtagLength(std::string_view text) { return FilterHexText(text, kJtagLengths[4]); }

std::string LeaveJtagLength(std::string_view text) {
  std::string t(text);
  std::int64_t v = HexToInt64(t);
  // Zero is tested before the size, so seven zeros give "4", while "0400000", also seven
  // characters, gives "80000".
  if (v == 0) t = kJtagLengths[0];
  if (t.size() > 6) t = kJtagLengths[4];
  v = HexToInt64(t);
  return IntToHex(static_cast<std::uint64_t>(v < 0 ? 0 : v) & 0xFFFFFCu, 6);
}

std::uint64_t JtagFieldNumber(std::string_view text) {
  const std::int64_t v = HexToInt64(text);
  // The largest 64-bit value lies above the 32-bit address space, so EraseChip refuses it as a
  // start address.
  return v < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(v);
}

}  // namespace tevarro
