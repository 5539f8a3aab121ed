// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shared open and save dialogs of every page. Each remembers the folder of the last file the
// user confirmed (OpenDLgInitialDir, SaveDLgInitialDir).
#include <optional>
#include <string>

#include "shell/host.h"
#include "shell/settings.h"

namespace tevarro {

class SharedFileDialogs {
 public:
  SharedFileDialogs(DialogHost& dialogs, Settings& settings) : dialogs_(dialogs), settings_(settings) {}
  // filter: "description|pattern" pairs; filter_index 1-based.
  std::optional<FileChoice> Open(const std::string& filter, int filter_index = 1);
  std::optional<FileChoice> Save(const std::string& filter, const std::string& file_name = "", int filter_index = 1);

 private:
  DialogHost& dialogs_;
  Settings& settings_;
};

// The folder of path, without a trailing separator.
std::string FolderOf(const std::string& path);

// The description of the file-type entry at index (1-based) of a "description|pattern|..." list;
// empty when the list has no such entry.
std::string FilterDescription(const std::string& filter, int index);

}  // namespace tevarro
