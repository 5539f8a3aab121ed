// SPDX-License-Identifier: GPL-3.0-or-later
#include "workshop/job_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/safe_file.h"

namespace tevarro {

namespace {

// Appends text to a log file and flushes it before reporting success. JobRecord::Append prepares
// the user's folder, stamps the line with the clock's time and passes it to AppendToFile, which
// opens, checks, locks, writes, syncs and closes in that order. When AppendToFile fails, the
// caller gets a Message with the path and, for a failed system call, the errno text.
Message SystemError(OwnText what, const std::string& path, int error_number) {
  return Message(what, {PrintablePath(path), std::string(std::strerror(error_number))});
}

}  // namespace

std::string JobLineText(std::int64_t utc_seconds, const JobLine& line) {
  return IsoUtc(utc_seconds) + '\t' + PrintablePath(line.operation) + '\t' + PrintablePath(line.target) + '\t' +
         OutcomeName(line.outcome) + '\t' + PrintablePath(line.detail) + '\n';
}

bool AppendToFile(const std::string& path, std::string_view text, bool follow_link, Message& error) {
  // Not blocking on open: a FIFO planted at the name would otherwise hang the program here.
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | (follow_link ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    error = errno == ELOOP ? SystemError(OwnText::FileCannotFollowLink, path, errno)
                           : SystemError(OwnText::FileCannotOpen, path, errno);
    return false;
  }
  struct stat st {};
  // Checks the descriptor already open, not the path, so the file checked is the one written to.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = Message(OwnText::FileIsNotRegular, {PrintablePath(path)});
    return false;
  }
  // A lock the file system refuses leaves the append to O_APPEND alone.
  const bool locked = ::flock(fd, LOCK_EX) == 0;
  bool ok = true;
  int why = 0;
  std::size_t done = 0;
  // write may take only part of the text, so the loop goes on from done; an interrupted call is
  // simply repeated.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      // A return of zero sets no errno, so a full disk is reported.
      why = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // EINVAL means the file cannot be synced at all, which does not count as a failed append.
  if (ok && ::fdatasync(fd) != 0 && errno != EINVAL) {
    ok = false;
    why = errno;
  }
  if (locked) ::flock(fd, LOCK_UN);
  ::close(fd);
  if (!ok) error = SystemError(OwnText::FileCannotWrite, path, why);
  return ok;
}

bool JobRecord::Append(const JobLine& line, Message& error) {
  if (!folders_.PrepareUserDir(error)) return false;
  return AppendToFile(Path(), JobLineText(clock_.UtcSeconds(), line), true, error);
}

}  // namespace tevarro
