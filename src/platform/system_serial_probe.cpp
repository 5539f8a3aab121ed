// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_serial_probe.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "platform/qt_serial_port.h"

namespace tevarro {

namespace {

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return found->gr_name;
  return std::to_string(gid);
}

bool InThisLogin(gid_t gid) {
  if (::getegid() == gid) return true;
  const int n = ::getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(n));
  const int got = ::getgroups(n, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// The group database as it is now, which a usermod since the login has already changed.
bool MemberInDatabase(gid_t gid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* me = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &me) != 0 || me == nullptr) return false;
  if (me->pw_gid == gid) return true;
  int n = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(n));
  if (::getgrouplist(me->pw_name, me->pw_gid, groups.data(), &n) < 0) {
    groups.resize(static_cast<std::size_t>(n));
    if (::getgrouplist(me->pw_name, me->pw_gid, groups.data(), &n) < 0) return false;
  }
  return std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

std::string ProgramName(const std::filesystem::path& process) {
  std::ifstream in(process / "comm");
  std::string name;
  std::getline(in, name);
  return name.empty() ? "?" : name;
}

bool Alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The pid a lock file names: ASCII digits first in the usual form (and in Qt's, which adds lines
// after them), four binary bytes in the old one.
std::optional<pid_t> LockOwner(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto first = bytes.find_first_not_of(' ');
  if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(bytes[first]))) {
    const long value = std::strtol(bytes.c_str() + first, nullptr, 10);
    if (value > 0 && value < (1L << 22)) return static_cast<pid_t>(value);
    return std::nullopt;
  }
  if (bytes.size() == sizeof(std::int32_t)) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    if (value > 0) return static_cast<pid_t>(value);
  }
  return std::nullopt;
}

// The pseudo-terminal number of /dev/pts/N; none for any other device.
std::optional<long> PtsNumber(const std::filesystem::path& device) {
  if (device.parent_path() != "/dev/pts") return std::nullopt;
  const std::string n = device.filename().string();
  if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stol(n);
}

// Whether the open file fd of a process is the master side of pseudo-terminal number: the kernel
// names it in the descriptor's information.
bool ServesPts(const std::filesystem::path& process, const std::string& fd, long number) {
  std::ifstream in(process / "fdinfo" / fd);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("tty-index:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) == number;
  }
  return false;
}

}  // namespace

SystemSerialProbe::SystemSerialProbe() : SystemSerialProbe("/proc", {"/var/lock", "/run/lock", "/tmp"}) {}

SystemSerialProbe::SystemSerialProbe(std::string proc_root, std::vector<std::string> lock_dirs)
    : proc_root_(std::move(proc_root)), lock_dirs_(std::move(lock_dirs)) {}

SerialDeviceFacts SystemSerialProbe::Inspect(const std::string& name) {
  namespace fs = std::filesystem;
  SerialDeviceFacts f;
  const std::string path = SerialDevicePath(name);
  struct stat node{};
  if (::stat(path.c_str(), &node) != 0) return f;
  f.exists = true;
  f.character_device = S_ISCHR(node.st_mode);
  if (!f.character_device) return f;
  f.group = GroupName(node.st_gid);
  f.may_open = ::access(path.c_str(), R_OK | W_OK) == 0;
  f.group_in_this_login = InThisLogin(node.st_gid);
  f.member_of_group = f.group_in_this_login || MemberInDatabase(node.st_gid);

  std::error_code ec;
  const fs::path device = fs::canonical(path, ec);
  const std::optional<long> pts = ec ? std::nullopt : PtsNumber(device);

  // Other programs with the device among their open files. Those of other users (a modem manager
  // running as root) are hidden from us; their lock file, or the open, tells of them. The program
  // that serves a pseudo-terminal (a simulated decoder) keeps its device open too: it is the far
  // end of the line, not a rival for it.
  const pid_t me = ::getpid();
  std::set<pid_t> holders;
  for (fs::directory_iterator it(proc_root_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid_text = it->path().filename().string();
    if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(pid_text));
    if (pid == me) continue;
    bool holds = false;
    bool serves = false;
    std::error_code fd_ec;
    for (fs::directory_iterator fd(it->path() / "fd", fd_ec), fd_end; !fd_ec && fd != fd_end; fd.increment(fd_ec)) {
      struct stat open_file{};
      if (::stat(fd->path().c_str(), &open_file) != 0 || !S_ISCHR(open_file.st_mode)) continue;
      if (open_file.st_rdev == node.st_rdev) holds = true;
      if (pts && ServesPts(it->path(), fd->path().filename().string(), *pts)) serves = true;
    }
    if (holds && !serves) holders.insert(pid);
  }
  const std::string lock_name = "LCK.." + (device.empty() ? fs::path(path) : device).filename().string();
  for (const std::string& dir : lock_dirs_) {
    const auto owner = LockOwner(fs::path(dir) / lock_name);
    if (owner && *owner != me && Alive(*owner)) holders.insert(*owner);
  }
  for (pid_t pid : holders) {
    f.holders.push_back(ProgramName(fs::path(proc_root_) / std::to_string(pid)) + " (pid " + std::to_string(pid) + ")");
  }
  return f;
}

}  // namespace tevarro
