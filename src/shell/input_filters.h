// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The input rules of the fields the technician types into: what a hex or digit field keeps of
// each change, the trap address alignment, the capture size an entry names.
#include <string>
#include <string_view>

namespace tevarro {

// Every change removes characters other than 0-9 and A-F (lower case turned upper); an emptied
// field gets empty_value (the list's first entry), so the field is never empty.
std::string FilterHexText(std::string_view text, std::string_view empty_value);
// Keeps the digits 0-9; an emptied field gets default_text.
std::string FilterDigitText(std::string_view text, std::string_view default_text);
// An address as the trap needs it: the value with its two low bits cleared, 8 hex digits.
std::string AlignTrapAddress(std::string_view hex_text);
// The width and height an item such as "720 x 576" stands for (characters 1-3 and 7-9).
bool CaptureSizeOf(std::string_view item, int& width, int& height);

}  // namespace tevarro
