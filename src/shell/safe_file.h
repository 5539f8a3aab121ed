// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a file so that a failure never destroys what was there: a new file is written beside
// the old one, flushed, and renamed over it.
#include <string>
#include <string_view>

namespace tevarro {

// Replaces path with bytes; false with a user-readable reason (the system's error) on failure,
// leaving any existing file untouched.
bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string& error);

// Reads a whole file; false with the reason when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace tevarro
