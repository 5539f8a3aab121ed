// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows-1252 on disk, UTF-8 in memory. The settings, language and other INI files users keep
// and exchange are written in that code page; reading and writing it keeps them compatible.
#include <string>
#include <string_view>

namespace tevarro {

// Every byte maps to one character: the five bytes that Windows-1252 leaves undefined (81, 8D,
// 8F, 90, 9D) map to the C1 control characters of the same number, as Windows itself does, so a
// file read and written back keeps every byte.
std::string Cp1252ToUtf8(std::string_view bytes);

// A character Windows-1252 cannot hold, and every byte of malformed UTF-8, becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace tevarro
