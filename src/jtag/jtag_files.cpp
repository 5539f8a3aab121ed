// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_files.h"

namespace tevarro {

bool ReadJtagFile(const std::string& path, std::uint64_t max_bytes, std::string& bytes, Message& error,
                  ReadFailure& why) {
  // The limit goes fourth here, and why, a reference for the caller, is passed by address.
  return ReadWholeFile(path, bytes, error, max_bytes, &why);
}

}  // namespace tevarro
