// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/data_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "shell/safe_file.h"
#include "shell/settings.h"
#include "shell/settings_store.h"

#ifndef TEVARRO_SHIPPED_DATA_FROM_PROGRAM
// Decides which folders the data files come from and resolves names in them. LocateDataDir picks
// either the folder beside the program or the per-user one with the first shipped place that
// exists, and Folders turns that result into a DataFolders. ReadPath then chooses between user and
// shipped file for each name, while PrepareUserDir has to run before a write, since locating
// creates nothing. FindDataDirGaps and DataDirNotice turn what is lacking into the message for the
// start.
#define TEVARRO_SHIPPED_DATA_FROM_PROGRAM "../share/tevarro/INIs"
#endif

namespace tevarro {

namespace fs = std::filesystem;

namespace {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
fs::path ConfigFolder() {
  // A relative value is ignored, as it would make the folder depend on the current directory.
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

bool EntryExists(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, so a link whose target is gone still counts as an entry.
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

// The trailing "/" lets ReadPath and WritePath simply append a name. Empty input becomes "./",
// because adding only the slash would name the root folder; "data" becomes "data/".
std::string NormaliseDir(std::string dir) {
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

DataFolders::DataFolders(std::string dir) : user_dir_(NormaliseDir(std::move(dir))) {}

DataFolders::DataFolders(const char* dir) : DataFolders(std::string(dir)) {}

// An empty shipped_dir stays empty, since that marks the lack of a shipped folder; NormaliseDir
// would turn it into "./".
DataFolders::DataFolders(std::string user_dir, std::string shipped_dir, bool create_user_dir)
    : user_dir_(NormaliseDir(std::move(user_dir))),
      shipped_dir_(shipped_dir.empty() ? std::string() : NormaliseDir(std::move(shipped_dir))),
      create_user_dir_(create_user_dir) {}

// Looks at the disk on each call, so a file newly written to the user's folder hides the shipped
// one from the next call on.
std::string DataFolders::ReadPath(std::string_view name) const {
  std::string user = user_dir_ + std::string(name);
  // A name with a folder in it is not a file of the shipped folder's; it stays where it points.
  if (shipped_dir_.empty() || name.empty() || name.find('/') != std::string_view::npos) return user;
  if (EntryExists(user)) return user;
  std::string shipped = shipped_dir_ + std::string(name);
  return EntryExists(shipped) ? shipped : user;
}

bool DataFolders::Has(std::string_view name) const {
  std::error_code ec;
  // Follows links, unlike EntryExists: a broken link in the user's folder gives false, and the
  // shipped file is not tried.
  return fs::is_regular_file(ReadPath(name), ec);
}

bool DataFolders::PrepareUserDir(Message& error) const {
  std::error_code ec;
  const fs::path dir = fs::path(user_dir_).parent_path();  // without the trailing separator
  if (fs::is_directory(dir, ec)) return true;
  if (!create_user_dir_) {
    error = Message(OwnText::DataDirMissing, {PrintablePath(user_dir_)});
    return false;
  }
  // Each missing folder of the path is made private to the user, as configuration folders are.
  std::vector<fs::path> missing;
  // Collects from the deepest folder upwards until something exists. If ~/.config is there, the
  // list is INIs, then tevarro. symlink_status makes a broken link count as existing, which the
  // directory check at the end then refuses.
  for (fs::path p = dir; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
    missing.push_back(p);
    // The parent of the root is the root itself, so without this the loop might not end.
    if (p == p.root_path()) break;
  }
  // Backwards, because a parent must exist before mkdir can make its child.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is accepted because another process may have made the folder since the walk; whether
    // it is a folder is checked after the loop.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      error = Message(OwnText::DataDirCannotCreate, {PrintablePath(user_dir_), std::strerror(errno)});
      return false;
    }
  }
  if (!fs::is_directory(dir, ec)) {
    error = Message(OwnText::DataDirCannotCreate, {PrintablePath(user_dir_), std::strerror(ENOTDIR)});
    return false;
  }
  return true;
}

DataFolders DataDirLocation::Folders() const {
  // Covers two cases with a single folder: the portable one, which is never created, and the
  // per-user one without a shipped copy, which may be.
  if (beside_program || shipped_copy.empty()) return DataFolders(dir, std::string(), !beside_program);
  return DataFolders(dir, shipped_copy, true);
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
    // Resolves ".." in the text alone, without the disk: "/usr/bin" gives
    // "/usr/share/tevarro/INIs" with the default path. With the trailing "/" removed as well, a
    // configured copy naming the same folder is recognised and not listed twice.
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
    // Returns before shipped_places is filled, so a portable copy never falls back to shipped
    // files.
    return location;
  }

  location.dir = NormaliseDir((ConfigFolder() / "tevarro" / "INIs").string());
  location.shipped_places = shipped_places;
  for (const auto& place : shipped_places) {
    if (fs::is_directory(place, ec)) {
      location.shipped_copy = place;
      break;
    }
  }
  // Something of that name that is not a folder would take every write: say so at start.
  const auto status = fs::status(fs::path(location.dir).parent_path(), ec);
  // A folder that is merely missing is no problem here, as the first write can make it.
  if (fs::exists(status) && !fs::is_directory(status)) {
    location.problems.push_back(Message(OwnText::DataDirNotAFolder, {PrintablePath(location.dir)}));
  }
  return location;
}

DataDirGaps FindDataDirGaps(const DataFolders& folders) {
  Settings settings;
  // Reads the settings as layered from both folders into a local object, of which only the two
  // file lists are used.
  ReadSettingsFile(LayeredSettingsFile(folders), settings, folders, {});
  return {settings.languages.empty(), settings.symbol_rate_files.empty()};
}

Message DataDirNotice(const DataDirLocation& location, const DataDirGaps& gaps) {
  Message notice;
  if (gaps.no_language || gaps.no_symbol_rates) {
    // At least one gap is set here, so symbol rates being present means that only the language is
    // lacking.
    const OwnText lacks = !gaps.no_symbol_rates ? OwnText::DataDirLacksLanguage
                          : !gaps.no_language   ? OwnText::DataDirLacksSymbolRates
                                                : OwnText::DataDirLacksBoth;
    const std::string settings_file(kSettingsFileName);
    notice = Message(lacks, {Quoted(PrintablePath(location.dir)), settings_file});
    if (location.beside_program) {
      notice += " ";
      notice += Message(OwnText::DataDirBesideProgram);
    } else if (location.shipped_copy.empty()) {
      std::string places;
      for (const auto& place : location.shipped_places) places += (places.empty() ? "" : ", ") + Quoted(PrintablePath(place));
      notice += " ";
      notice += Message(OwnText::DataDirNoShippedCopy, {places});
    } else {
      notice += " ";
      notice += Message(OwnText::DataDirShippedCopyLacks, {Quoted(PrintablePath(location.shipped_copy)), settings_file});
    }
  }
  for (const auto& problem : location.problems) {
    // The space is added only after earlier text, so a notice made of problems alone does not
    // start with one.
    if (!notice.empty()) notice += " ";
    notice += problem;
  }
  return notice;
}

}  // namespace tevarro
