// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings_fixture.h"

#include "shell/text_encoding.h"

namespace tevarro::testing {

// Converts the text to Windows-1252 before writing plain bytes, so an accented letter takes one
// byte.
void WriteIni(const TempDir& dir, const std::string& name, const std::string& utf8_text) {
  WriteFileBytes(dir.path() / (name + ".ini"), Utf8ToCp1252(utf8_text));
}

}  // namespace tevarro::testing
