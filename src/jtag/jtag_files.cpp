// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_files.h"

#include <filesystem>

namespace tevarro {

bool ReadJtagFile(const std::string& path, std::uint64_t max_bytes, std::string& bytes, Message& error,
                  ReadFailure& why) {
  std::string reason;
  if (ReadWholeFile(path, bytes, reason, max_bytes, &why)) return true;
  // The reader's reasons worded again in the host's language where an own text says the same.
  const std::string shown = PrintablePath(path);
  std::error_code ec;
  switch (why) {
    case ReadFailure::NotAFile:
      error = Message(std::filesystem::is_directory(path, ec) ? OwnText::FileIsAFolder : OwnText::FileIsNotRegular,
                      {shown});
      break;
    case ReadFailure::TooLarge: error = Message(OwnText::FileTooLarge, {shown, std::to_string(max_bytes)}); break;
    default: error = Message::Raw(reason); break;
  }
  return false;
}

}  // namespace tevarro
