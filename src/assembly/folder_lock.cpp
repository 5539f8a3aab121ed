// SPDX-License-Identifier: GPL-3.0-or-later
#include "assembly/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "shell/safe_file.h"

namespace tevarro {

std::unique_ptr<FolderLock> FolderLock::Take(const std::string& dir, Message& error) {
  std::error_code ec;
  // ec is not looked at: if the folder is still missing, the open below fails and gives the
  // reason.
  std::filesystem::create_directories(dir, ec);
  // O_DIRECTORY: a file or a device of that name is refused, not locked in the folder's stead.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Message(OwnText::SimStateNotReserved, {PrintablePath(dir), std::strerror(errno)});
    return nullptr;
  }
  int result;
  do {
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; only a call
    // interrupted by a signal is repeated.
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Kept before close, which may overwrite errno.
    const int why = errno;
    ::close(fd);
    error = why == EWOULDBLOCK ? Message(OwnText::SimStateInUse, {PrintablePath(dir)})
                               : Message(OwnText::SimStateNotReserved, {PrintablePath(dir), std::strerror(why)});
    return nullptr;
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace tevarro
