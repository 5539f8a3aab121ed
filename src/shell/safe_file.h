// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing whole files so that hostile or broken files, failed writes, signals and
// a second program at the same time never cost the user a file.
//
// A write goes to a new file beside the target, created exclusively under a random name (no
// link planted at a guessable name can redirect it), gets the old file's mode, is flushed, and
// is renamed over the target (the target of a symbolic link, so the link stays a link); the
// folder is flushed after the rename. The new file is removed on failure and on SIGINT/SIGTERM.
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/message.h"

namespace tevarro {

// Replaces path with bytes; false with the reason on failure (the system's words a value in it),
// leaving any existing file untouched. A target that is write-protected (no write permission bit,
// or none for this user) is refused rather than replaced.
bool WriteFileSafely(const std::string& path, std::string_view bytes, Message& error);

// Why a read failed, for callers whose message depends on it.
enum class ReadFailure { None, CannotOpen, NotAFile, TooLarge, ReadError };

// Files the programs read are bounded: beyond this a file is not what it claims to be.
inline constexpr std::uint64_t kDefaultMaxReadBytes = 64ull << 20;

// Reads a whole regular file of at most max_bytes; false with the reason when it cannot be
// opened, is not a regular file (a folder, a device, a pipe), is larger, or a read fails.
bool ReadWholeFile(const std::string& path, std::string& bytes, Message& error,
                   std::uint64_t max_bytes = kDefaultMaxReadBytes, ReadFailure* failure = nullptr);

// A file name as a message shows it: control bytes and DEL as \xNN, so that a name cannot
// break a line or drive the terminal.
std::string PrintablePath(std::string_view path);

// Holds an exclusive advisory lock for a read-modify-write of path (which need not exist yet):
// two programs updating the same file then never lose each other's changes. Waits for a
// holder; works with WriteFileSafely's rename (the lock follows the file, not its old inode).
class FileUpdateLock {
 public:
  explicit FileUpdateLock(const std::string& path);
  ~FileUpdateLock();
  FileUpdateLock(const FileUpdateLock&) = delete;
  FileUpdateLock& operator=(const FileUpdateLock&) = delete;
  // False when the file system refused the lock; the update then goes ahead unguarded.
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace tevarro
