// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the settings file and the INI files it lists are read from and written to.
//
// An installed program reads two folders: the user's own (written by the programs and by hand)
// and the shipped one beneath it (language, symbol-rate, chip and model files, the default
// settings), so that an upgrade's files reach every user who has not made a file of that name
// their own. A portable copy, the build tree and --data-dir have a single folder.
#include <string>
#include <string_view>
#include <vector>

#include "shell/message.h"

namespace tevarro {

class DataFolders {
 public:
  DataFolders() = default;
  // A single folder, read and written as it is. Implicit on purpose: wherever a folder was given
  // as a path before, it stays one.
  DataFolders(std::string dir);  // NOLINT(google-explicit-constructor)
  DataFolders(const char* dir);  // NOLINT(google-explicit-constructor)
  // The user's folder over the shipped one; create_user_dir: the user's folder is made (mode
  // 0700, as for any per-user configuration folder) when something is first written there.
  DataFolders(std::string user_dir, std::string shipped_dir, bool create_user_dir);

  // Both end with "/"; shipped_dir is empty when there is no shipped folder beneath.
  const std::string& user_dir() const { return user_dir_; }
  const std::string& shipped_dir() const { return shipped_dir_; }

  // The path a file of that name is read from: the user's when the user's folder has an entry of
  // that name (a file, or a link, even a broken one: the user's choice, never looked through),
  // else the shipped one when it is there, else the user's (which then reads as missing).
  std::string ReadPath(std::string_view name) const;
  // Whether either folder has a file of that name.
  bool Has(std::string_view name) const;
  // Where a file of that name is written: always the user's folder.
  std::string WritePath(std::string_view name) const { return user_dir_ + std::string(name); }

  // Makes sure the user's folder exists before a write: creates it when this is the per-user
  // folder; false with the reason when it is missing and is not to be created, or cannot be.
  bool PrepareUserDir(Message& error) const;

 private:
  std::string user_dir_;
  std::string shipped_dir_;
  bool create_user_dir_ = false;
};

struct DataDirLocation {
  std::string dir;                          // the user's folder, ends with "/"
  bool beside_program = false;              // the folder "INIs/" beside the program (portable)
  std::vector<std::string> shipped_places;  // where the shipped copy was looked for, in order
  std::string shipped_copy;                 // the first of them that is a folder; empty if none
  std::vector<Message> problems;            // one sentence per thing that went wrong

  // The folders to read: the portable one alone, or the user's over the shipped copy.
  DataFolders Folders() const;
};

// The places the shipped copy may be in, in the order they are looked at: relative to the
// program's folder (where "cmake --install" puts it under any prefix), then configured_copy (the
// folder the build was configured to install to).
std::vector<std::string> ShippedCopyPlaces(const std::string& program_dir, const std::string& configured_copy);

// The data directory: the folder "INIs/" beside the program when it exists (a portable copy, the
// build tree), used as it is; otherwise the user's configuration folder
// ($XDG_CONFIG_HOME/tevarro/INIs/, else ~/.config/tevarro/INIs/) over the first existing shipped
// place. Looking writes nothing: the user's folder is made by the first write into it.
DataDirLocation LocateDataDir(const std::string& program_dir, const std::vector<std::string>& shipped_places);

// What the program would lack, as the settings file lists the files: no language file (only the
// built-in Spanish texts), no symbol-rate file (every symbol rate reads 0).
struct DataDirGaps {
  bool no_language = false;
  bool no_symbol_rates = false;
};
DataDirGaps FindDataDirGaps(const DataFolders& folders);

// The one notice to give at start: the gaps with the folder's path and where the shipped copy was
// looked for, then the problems met. Empty when there is nothing to say.
Message DataDirNotice(const DataDirLocation& location, const DataDirGaps& gaps);

// The folder of the running program (from /proc/self/exe), without a trailing separator.
std::string ProgramDir();

// A directory given on the command line, made to end with "/".
std::string NormaliseDir(std::string dir);

}  // namespace tevarro
