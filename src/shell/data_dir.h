// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the settings file and the user's INI files live, and how an installed program fills the
// user's copy from the one it ships.
#include <string>
#include <vector>

namespace tevarro {

struct DataDirLocation {
  std::string dir;                          // ends with "/"
  bool beside_program = false;              // the folder "INIs/" beside the program (portable)
  std::vector<std::string> shipped_places;  // where the shipped copy was looked for, in order
  std::string shipped_copy;                 // the first of them that is a folder; empty if none
  std::vector<std::string> copied;          // names of the shipped files copied in at this start
  std::vector<std::string> problems;        // one sentence per thing that went wrong
};

// The places the shipped copy may be in, in the order they are looked at: relative to the
// program's folder (where "cmake --install" puts it under any prefix), then configured_copy (the
// folder the build was configured to install to).
std::vector<std::string> ShippedCopyPlaces(const std::string& program_dir, const std::string& configured_copy);

// The data directory: the folder "INIs/" beside the program when it exists (a portable copy, the
// build tree), used as it is; otherwise the user's configuration folder
// ($XDG_CONFIG_HOME/tevarro/INIs/, else ~/.config/tevarro/INIs/), created when missing, into
// which every file of the first existing shipped place that the folder lacks is copied. A file
// the user has is never replaced. program_dir is the folder of the running program.
DataDirLocation LocateDataDir(const std::string& program_dir, const std::vector<std::string>& shipped_places);

// LocateDataDir over ShippedCopyPlaces(program_dir, configured_copy), giving the folder only.
std::string ResolveDataDir(const std::string& program_dir, const std::string& configured_copy);

// What the program would lack in data_dir, as its settings file lists the files: no language
// file (only the built-in Spanish texts), no symbol-rate file (every symbol rate reads 0).
struct DataDirGaps {
  bool no_language = false;
  bool no_symbol_rates = false;
};
DataDirGaps FindDataDirGaps(const std::string& data_dir);

// The one notice to give at start: the gaps with the folder's path and where the shipped copy was
// looked for, then the problems met while filling the folder. Empty when there is nothing to say.
std::string DataDirNotice(const DataDirLocation& location, const DataDirGaps& gaps);

// The folder of the running program (from /proc/self/exe), without a trailing separator.
std::string ProgramDir();

// A directory given on the command line, made to end with "/".
std::string NormaliseDir(std::string dir);

}  // namespace tevarro
