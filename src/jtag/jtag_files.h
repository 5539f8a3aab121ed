// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files the JTAG operations read (trap.bin, a firmware to send): the bounded reader, with its
// reason as a message.
#include <cstdint>
#include <string>

#include "shell/message.h"
#include "shell/safe_file.h"

namespace tevarro {

// Reads the regular file path of at most max_bytes into bytes; false with why and what to say.
bool ReadJtagFile(const std::string& path, std::uint64_t max_bytes, std::string& bytes, Message& error,
                  ReadFailure& why);

}  // namespace tevarro
