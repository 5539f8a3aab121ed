// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/file_dialogs.h"

namespace tevarro {

// Keeps separate start folders for opening and saving in the settings: a confirmed choice goes
// through FolderOf into its own setting, a cancelled one changes nothing.
std::string FilterDescription(const std::string& filter, int index) {
  std::size_t pos = 0;
  // Each entry is two fields, so index 2 skips two bars: in "A|*.a|B|*.b" pos goes 0, 2, 6, where
  // B starts.
  for (int field = 0; field < 2 * (index - 1) && pos != std::string::npos; ++field) {
    pos = filter.find('|', pos);
    if (pos != std::string::npos) ++pos;
  }
  // An index below 1 never enters the loop and would otherwise yield the first entry.
  if (index < 1 || pos == std::string::npos) return std::string();
  return filter.substr(pos, filter.find('|', pos) - pos);
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::optional<FileChoice> SharedFileDialogs::Open(const std::string& filter, int filter_index) {
  auto choice = dialogs_.ChooseOpenFile(filter, settings_.OpenDLgInitialDir, filter_index);
  if (choice) settings_.OpenDLgInitialDir = FolderOf(choice->path);
  return choice;
}

std::optional<FileChoice> SharedFileDialogs::Save(const std::string& filter, const std::string& file_name,
                                                  int filter_index) {
  auto choice = dialogs_.ChooseSaveFile(filter, settings_.SaveDLgInitialDir, file_name, filter_index);
  if (choice) settings_.SaveDLgInitialDir = FolderOf(choice->path);
  return choice;
}

}  // namespace tevarro
