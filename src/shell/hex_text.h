// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hexadecimal text as the whole program writes and reads it: upper case, zero-padded.
#include <cstdint>
#include <string>
#include <string_view>

namespace tevarro {

// Parses upper-case hexadecimal text. Empty text is 0; any character outside 0-9 and A-F makes
// the result -1. A text whose value does not fit in 63 bits is -1 too: the result of a valid
// text is never negative, so -1 stays the one mark of "not a number" for every caller.
std::int64_t HexToInt64(std::string_view text);

// Upper-case hexadecimal of value, zero-padded to at least digits digits.
std::string IntToHex(std::uint64_t value, int digits);

}  // namespace tevarro
