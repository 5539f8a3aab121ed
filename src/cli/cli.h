// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line front end: argument parsing, command dispatch and the host it gives the core.
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_syntax.h"
#include "shell/data_dir.h"

namespace tevarro::cli {

class ProgressLine;
class StandardFiles;

// Exit statuses of every command.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A wrong command line; the dispatcher prints the message and the usage, and exits 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options and positionals of one command, parsed against its table: an option the table does
// not list is a usage error.
class ArgParser {
 public:
  // path: the command as typed ("tevarro-cli eeprom read"), for its help.
  ArgParser(const CommandSyntax& syntax, std::string path, std::vector<std::string> args);
  // Parses; throws UsageError. Returns false when --help was asked (the help already printed).
  bool Parse(std::ostream& out);

  bool Has(const std::string& name) const;
  std::optional<std::string> Get(const std::string& name) const;
  std::string GetOr(const std::string& name, const std::string& fallback) const;
  std::vector<std::string> GetAll(const std::string& name) const;
  const std::vector<std::string>& Positionals() const { return positionals_; }
  // The positional at index, or a usage error naming what is missing.
  const std::string& Positional(std::size_t index, const std::string& what) const;
  // The arguments as given, for a command that needs the order of different options.
  const std::vector<std::string>& Raw() const { return args_; }

 private:
  void Declare(const OptionSyntax& option);

  const CommandSyntax& syntax_;
  std::string path_;
  std::vector<std::string> args_;
  std::map<std::string, bool> takes_value_;
  std::map<std::string, std::string> aliases_;
  std::multimap<std::string, std::string> values_;
  std::vector<std::string> positionals_;
};

// What every command receives.
struct Context {
  std::string program_dir;
  std::string data_dir;  // ends with "/"
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal = false;
  // The progress line of long operations (inactive unless standard error is a terminal); RunCli
  // always sets it.
  ProgressLine* progress = nullptr;
  // What the commands read: the data directory alone, or the user's folder over the shipped one.
  DataFolders data_folders;
  // --quiet: results and errors only; --verbose: what was used, too.
  bool quiet = false;
  bool verbose = false;
  // --data-dir named the folder: it must exist (an installed program's own is made when needed).
  bool data_dir_named = false;
  // "-" as a file: standard input or output, through a file of its own (standard_files.h).
  StandardFiles* files = nullptr;
};

// The path a command reads for path: path itself, or for "-" a file holding standard input
// (readable once per command; a second "-" is a usage error).
std::string InputPath(Context& ctx, const std::string& path);
// The path a command writes for path: path itself, or for "-" a file that goes to standard
// output once the command has succeeded; from then on the lines the command would print on
// standard output go to standard error.
std::string OutputPath(Context& ctx, const std::string& path);

// The number text of option, within low..high; a usage error naming the option otherwise.
int ParseIntOption(const std::string& option, const std::string& text, int low, int high);

// Runs the command args name beneath syntax (path: how syntax was typed): its help, its usage
// errors (exit 2), or its run function.
int Dispatch(Context& ctx, const std::string& path, const CommandSyntax& syntax, std::vector<std::string> args);

// The whole program: global options, then the command.
int RunCli(int argc, char** argv);

// The command tables, each in its command's file; ProgramCommands (cli.cpp) puts them together.
CommandSyntax SettingsSyntax();
CommandSyntax EepromSyntax();
CommandSyntax TerminalSyntax();
CommandSyntax SimulateSyntax();
CommandSyntax FrameSyntax();
CommandSyntax FirmwareSyntax();
CommandSyntax TablesSyntax();
CommandSyntax JtagSyntax();
CommandSyntax PortsSyntax();
CommandSyntax DoctorSyntax();
CommandSyntax BackupSyntax();
CommandSyntax RestoreSyntax();

}  // namespace tevarro::cli
