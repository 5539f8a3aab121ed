// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "shell/own_texts.h"

namespace tevarro {

namespace {

Message SystemError(OwnText what, const std::string& path, int error_number) {
  return Message(what, {PrintablePath(path), std::strerror(error_number)});
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// --- Temporary files and the stop signals ---------------------------------------------------
// A signal handler can reach only process-wide state, so the names of the temporary files being
// written live here: the one piece of global state the safe write needs.
constexpr int kTempSlots = 16;
struct TempSlot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a file to remove on a signal
  char path[PATH_MAX] = {};
};
TempSlot g_temp_slots[kTempSlots];
struct sigaction g_previous_int, g_previous_term;
std::once_flag g_handlers_once;

void OnStopSignal(int signal_number, siginfo_t* info, void* context) {
  for (auto& slot : g_temp_slots) {
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
  const struct sigaction& previous = signal_number == SIGINT ? g_previous_int : g_previous_term;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal_number, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal_number);
  } else {
    // The default action (ending the program), now that nothing is left behind.
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
  }
}

void InstallStopHandlers() {
  for (int signal_number : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    ::sigaction(signal_number, nullptr, &previous);
    // A program that ignores the signal keeps ignoring it.
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) continue;
    (signal_number == SIGINT ? g_previous_int : g_previous_term) = previous;
    struct sigaction ours {};
    ours.sa_sigaction = OnStopSignal;
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&ours.sa_mask);
    ::sigaction(signal_number, &ours, nullptr);
  }
}

// Registers a temporary file for removal on a stop signal; unregisters when destroyed.
class TempRegistration {
 public:
  explicit TempRegistration(const std::string& path) {
    std::call_once(g_handlers_once, InstallStopHandlers);
    if (path.size() >= PATH_MAX) return;
    for (auto& candidate : g_temp_slots) {
      int expected = 0;
      if (candidate.state.compare_exchange_strong(expected, 1)) {
        std::memcpy(candidate.path, path.c_str(), path.size() + 1);
        candidate.state.store(2);
        slot_ = &candidate;
        return;
      }
    }
  }
  ~TempRegistration() {
    if (slot_ != nullptr) slot_->state.store(0);
  }
  TempRegistration(const TempRegistration&) = delete;
  TempRegistration& operator=(const TempRegistration&) = delete;

 private:
  TempSlot* slot_ = nullptr;
};

std::string RandomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char raw[12] = {};
  std::size_t got = 0;
  while (got < sizeof raw) {
    const auto n = ::getrandom(raw + got, sizeof raw - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::string suffix;
  for (unsigned char c : raw) suffix += kAlphabet[c % (sizeof kAlphabet - 1)];
  return suffix;
}

// The file a path names after following symbolic links, so that writing "through" a link
// replaces its target and leaves the link in place. A dangling link names the file to create.
bool ResolveLinks(const std::string& path, std::string& target, Message& error) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char buffer[PATH_MAX];
    const auto n = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) {
      error = SystemError(OwnText::FileCannotFollowLink, path, errno);
      return false;
    }
    std::string next(buffer, static_cast<std::size_t>(n));
    target = next.front() == '/' ? next : DirectoryOf(target) + "/" + next;
  }
  error = SystemError(OwnText::FileCannotFollowLink, path, ELOOP);
  return false;
}

void FlushDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string PrintablePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(path.size());
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    } else if (c == '\\') {
      shown += "\\\\";
    } else {
      shown += ch;
    }
  }
  return shown;
}

bool WriteFileSafely(const std::string& path, std::string_view bytes, Message& error) {
  std::string target;
  if (!ResolveLinks(path, target, error)) return false;

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) {
      error = Message(OwnText::SaveTargetIsAFolder, {PrintablePath(path)});
      return false;
    }
    if (!S_ISREG(old.st_mode)) {
      error = Message(OwnText::SaveTargetIsNotRegular, {PrintablePath(path)});
      return false;
    }
    // A file the user protected (no write bit) is not replaced, not even by root.
    if ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      error = Message(OwnText::SaveTargetProtected, {PrintablePath(path)});
      return false;
    }
  }

  const std::string dir = DirectoryOf(target);
  // Short enough for any file system's name limit.
  const std::string base = BaseOf(target).substr(0, 200);
  std::string tmp;
  int fd = -1;
  std::optional<TempRegistration> registration;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = dir + "/." + base + "." + RandomSuffix() + ".tmp";
    // Registered before it exists: a signal right after the file is created still removes it.
    registration.emplace(tmp);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int e = errno;
      registration.reset();  // the name is someone else's, or nothing was made
      errno = e;
      if (errno != EEXIST) break;
    }
  }
  if (fd < 0) {
    error = SystemError(OwnText::FileCannotCreateBeside, path, errno);
    return false;
  }
  auto fail = [&](OwnText what, int error_number) {
    error = SystemError(what, path, error_number);
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  };

  if (exists) {
    // The replacement keeps what the user set on the old file.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(OwnText::FileCannotKeepMode, errno);
    if (::geteuid() == 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(OwnText::FileCannotWrite, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL) return fail(OwnText::FileCannotWrite, errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(OwnText::FileCannotWrite, errno);
  if (std::rename(tmp.c_str(), target.c_str()) != 0) return fail(OwnText::FileCannotReplace, errno);
  FlushDirectory(dir);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, Message& error, std::uint64_t max_bytes,
                   ReadFailure* failure) {
  auto fail = [&](ReadFailure why, Message text) {
    if (failure != nullptr) *failure = why;
    error = std::move(text);
    return false;
  };
  // Non-blocking, so that a pipe or a terminal named by mistake cannot hold the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(ReadFailure::CannotOpen, SystemError(OwnText::FileCannotOpen, path, errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return fail(ReadFailure::ReadError, SystemError(OwnText::FileCannotRead, path, e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(ReadFailure::NotAFile, Message(S_ISDIR(st.st_mode) ? OwnText::FileIsAFolder : OwnText::FileIsNotRegular,
                                               {PrintablePath(path)}));
  }
  auto too_large = [&] {
    return fail(ReadFailure::TooLarge, Message(OwnText::FileTooLarge, {PrintablePath(path), std::to_string(max_bytes)}));
  };
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return too_large();
  }
  std::string content;
  content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return fail(ReadFailure::ReadError, SystemError(OwnText::FileCannotRead, path, e));
    }
    content.append(buffer, static_cast<std::size_t>(n));
    // A file that grows while it is read is held to the same bound.
    if (content.size() > max_bytes) {
      ::close(fd);
      return too_large();
    }
  }
  ::close(fd);
  bytes = std::move(content);
  if (failure != nullptr) *failure = ReadFailure::None;
  return true;
}

FileUpdateLock::FileUpdateLock(const std::string& path) {
  // The lock is taken on the file itself. A writer replaces the file by renaming a new one over
  // it, so after waiting the lock may be on a file that is no longer there: then again on the
  // one that is. While there is no file yet, its folder stands in for it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EISDIR))
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const bool on_folder = fd < 0 && errno == ENOENT;
    if (on_folder) fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int r;
    while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
      ::close(fd);
      return;
    }
    struct stat now {}, held {};
    const bool present = ::stat(path.c_str(), &now) == 0;
    const bool same = on_folder ? !present
                                : present && ::fstat(fd, &held) == 0 && now.st_dev == held.st_dev &&
                                      now.st_ino == held.st_ino;
    if (same) {
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
}

FileUpdateLock::~FileUpdateLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tevarro
