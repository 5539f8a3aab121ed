// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text that came from outside the program (a decoder's reply, a name read from a file) as a
// window or a terminal may show it. A peer controls the bytes it sends: shown raw, an ESC
// sequence retitles or clears the technician's terminal, and a carriage return or line feed in the
// middle of a line lets it write a log line of its own making. Such characters are shown as
// \xNN instead, the bytes that came; tab stays a tab.
#include <string>
#include <string_view>

namespace tevarro {

// utf8 with every control character written as \xNN: C0 controls but tab, DEL, the C1 controls
// (8-bit CSI and friends, which some terminals obey), and the characters that break a line or
// turn the writing direction in a window (U+2028, U+2029, the bidirectional embeddings,
// overrides and isolates). Invalid UTF-8 is left as it is: callers decode first.
std::string EscapeControlCharacters(std::string_view utf8);

// bytes in Windows-1252 with every control byte written as \xNN: C0 controls but tab, DEL, and
// the five bytes the code page leaves undefined (they decode to C1 controls).
std::string EscapeControlBytes(std::string_view cp1252);

}  // namespace tevarro
