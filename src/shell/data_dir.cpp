// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/data_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "shell/ini_file.h"
#include "shell/safe_file.h"
#include "shell/settings.h"
#include "shell/settings_store.h"

#ifndef TEVARRO_SHIPPED_DATA_FROM_PROGRAM
#define TEVARRO_SHIPPED_DATA_FROM_PROGRAM "../share/tevarro/INIs"
#endif

namespace tevarro {

namespace fs = std::filesystem;

namespace {

std::string Reason(const std::string& what, const fs::path& path) {
  return what + " \"" + path.string() + "\": " + std::strerror(errno);
}

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
fs::path ConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return fs::path(home) / ".config";
  // No HOME (a service, a stripped environment): the account's home, never a folder that every
  // user of the machine could have prepared.
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir != '\0') {
    return fs::path(pw->pw_dir) / ".config";
  }
  std::error_code ec;
  return fs::temp_directory_path(ec) / ("tevarro-" + std::to_string(::getuid()));
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

enum class CopyResult { Copied, Present, Failed };

// Puts a copy of source at target only while target does not exist, so a file the user made
// meanwhile is never replaced: the bytes go to a new temporary file in the target's folder, which
// is then linked to the target name (the link fails when the name is taken) and removed.
CopyResult CopyIfMissing(const fs::path& source, const fs::path& target, std::string& problem) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) return CopyResult::Present;
  std::string bytes;
  Message error;
  if (!ReadWholeFile(source.string(), bytes, error)) {
    problem = Render(error, nullptr);
    return CopyResult::Failed;
  }
  std::random_device random;
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    temporary = target.parent_path() / ("." + target.filename().string() + ".new-" + suffix);
    // The umask decides the mode, as for any file the user creates.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    problem = Reason("Cannot create a file in", target.parent_path());
    return CopyResult::Failed;
  }
  bool written = WriteAll(fd, bytes) && (::fsync(fd) == 0 || errno == EINVAL);
  if (!written) problem = Reason("Cannot write", temporary);
  if (::close(fd) != 0 && written) {
    written = false;
    problem = Reason("Cannot write", temporary);
  }
  CopyResult result = CopyResult::Failed;
  if (written) {
    if (::link(temporary.c_str(), target.c_str()) == 0) {
      result = CopyResult::Copied;
    } else if (errno == EEXIST) {
      result = CopyResult::Present;
    } else if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      // A file system without hard links: the same no-replace promise through the rename.
      return CopyResult::Copied;
    } else if (errno == EEXIST) {
      result = CopyResult::Present;
    } else {
      problem = Reason("Cannot create", target);
    }
  }
  ::unlink(temporary.c_str());
  return result;
}

void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A settings file that names no file at all for a list was written by the program itself (a
// folder that was created empty and saved at close): it gets the shipped entries of that list. A
// list the user has any key of is the user's and stays as it is.
void AddShippedListKeys(const fs::path& user_file, const fs::path& shipped_file, DataDirLocation& location) {
  IniFile user = IniFile::Load(user_file.string());
  const IniFile shipped = IniFile::Load(shipped_file.string());
  const std::string section(kSettingsSection);
  bool changed = false;
  for (const SettingKey& row : SettingKeys()) {
    if (row.kind != SettingKind::ListKeys) continue;
    bool user_has_list = false;
    for (int i = row.list_first; i <= row.list_last && !user_has_list; ++i) {
      user_has_list = user.HasKey(section, ListKeyName(row.key, i));
    }
    if (user_has_list) continue;
    for (int i = row.list_first; i <= row.list_last; ++i) {
      const std::string key = ListKeyName(row.key, i);
      const std::string value = shipped.ReadString(section, key, "");
      if (value.empty()) continue;
      user.WriteString(section, key, value);
      changed = true;
    }
  }
  Message error;
  if (changed && !user.Save(user_file.string(), error)) location.problems.push_back(Render(error, nullptr));
}

// Copies every regular file of the shipped copy that the user's folder lacks.
void FillFromShippedCopy(const fs::path& dir, const fs::path& shipped, DataDirLocation& location) {
  std::error_code ec;
  bool had_settings = fs::exists(fs::symlink_status(dir / kSettingsFileName, ec));
  for (fs::directory_iterator it(shipped, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    std::string problem;
    switch (CopyIfMissing(it->path(), dir / name, problem)) {
      case CopyResult::Copied: location.copied.push_back(name); break;
      case CopyResult::Present: break;
      case CopyResult::Failed: location.problems.push_back(problem); break;
    }
  }
  if (ec) location.problems.push_back("Cannot list \"" + shipped.string() + "\": " + ec.message());
  if (had_settings && fs::is_regular_file(shipped / kSettingsFileName, ec)) {
    AddShippedListKeys(dir / kSettingsFileName, shipped / kSettingsFileName, location);
  }
  if (!location.copied.empty()) SyncFolder(dir);
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

std::string NormaliseDir(std::string dir) {
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

std::string ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

std::vector<std::string> ShippedCopyPlaces(const std::string& program_dir, const std::string& configured_copy) {
  std::vector<std::string> places;
  auto add = [&places](const fs::path& p) {
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.empty()) return;
    for (const auto& known : places) {
      if (known == text) return;
    }
    places.push_back(text);
  };
  add(fs::path(program_dir) / TEVARRO_SHIPPED_DATA_FROM_PROGRAM);
  if (!configured_copy.empty()) add(configured_copy);
  return places;
}

DataDirLocation LocateDataDir(const std::string& program_dir, const std::vector<std::string>& shipped_places) {
  DataDirLocation location;
  std::error_code ec;
  fs::path beside = fs::path(program_dir) / "INIs";
  if (fs::is_directory(beside, ec)) {
    location.dir = NormaliseDir(beside.string());
    location.beside_program = true;
    return location;
  }

  fs::path dir = ConfigFolder() / "tevarro" / "INIs";
  location.dir = NormaliseDir(dir.string());
  location.shipped_places = shipped_places;
  for (const auto& place : shipped_places) {
    if (fs::is_directory(place, ec)) {
      location.shipped_copy = place;
      break;
    }
  }
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) {
      location.problems.push_back("Cannot create the data directory " + Quoted(dir.string()) + ": " + ec.message());
      return location;
    }
  }
  // At every start, not only the first: a newer version's files reach a folder that exists.
  if (!location.shipped_copy.empty()) FillFromShippedCopy(dir, location.shipped_copy, location);
  return location;
}

std::string ResolveDataDir(const std::string& program_dir, const std::string& configured_copy) {
  return LocateDataDir(program_dir, ShippedCopyPlaces(program_dir, configured_copy)).dir;
}

DataDirGaps FindDataDirGaps(const std::string& data_dir) {
  Settings settings;
  ReadSettingsFile(IniFile::Load(data_dir + std::string(kSettingsFileName)), settings, data_dir, {});
  return {settings.languages.empty(), settings.symbol_rate_files.empty()};
}

std::string DataDirNotice(const DataDirLocation& location, const DataDirGaps& gaps) {
  std::string text;
  if (gaps.no_language || gaps.no_symbol_rates) {
    text = "The data directory " + Quoted(location.dir) + " has ";
    if (gaps.no_language) text += "no language file (only the built-in Spanish texts are available)";
    if (gaps.no_language && gaps.no_symbol_rates) text += " and ";
    if (gaps.no_symbol_rates) text += "no symbol-rate file (every symbol rate reads 0)";
    text += " that its settings file " + std::string(kSettingsFileName) + " lists.";
    if (location.beside_program) {
      text += " It is the folder beside the program, used as it is: copy the shipped data files into it.";
    } else if (location.shipped_copy.empty()) {
      text += " The shipped copy was looked for in ";
      for (std::size_t i = 0; i < location.shipped_places.size(); ++i) {
        if (i > 0) text += i + 1 == location.shipped_places.size() ? " and in " : ", in ";
        text += Quoted(location.shipped_places[i]);
      }
      if (location.shipped_places.empty()) text += "no place";
      text += ", and not found: reinstall Tevarro, or copy its data files into the data directory.";
    } else {
      text += " The shipped copy in " + Quoted(location.shipped_copy) +
              " filled in the files that were missing; add the files' names to " +
              std::string(kSettingsFileName) + " (README.txt there says how).";
    }
  }
  for (const auto& problem : location.problems) {
    if (!text.empty()) text += ' ';
    text += problem + ".";
  }
  return text;
}

}  // namespace tevarro
