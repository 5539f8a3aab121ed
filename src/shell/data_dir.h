#pragma once
// Where the settings file and the user's INI files live.
#include <string>

namespace tevarro {

// The data directory, ending with "/": the folder "INIs/" beside the program when it exists (a
// portable copy, the build tree); otherwise the user's configuration folder
// ($XDG_CONFIG_HOME/tevarro/INIs/, else ~/.config/tevarro/INIs/), filled from installed_copy on
// first use. program_dir is the folder of the running program.
std::string ResolveDataDir(const std::string& program_dir, const std::string& installed_copy);

// The folder of the running program (from /proc/self/exe), without a trailing separator.
std::string ProgramDir();

// A directory given on the command line, made to end with "/".
std::string NormaliseDir(std::string dir);

}  // namespace tevarro
