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

#include "shell/data_dir.h"

namespace tevarro::cli {

class ProgressLine;

// Exit statuses of every command.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A wrong command line; the dispatcher prints the message and the usage, and exits 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options and positionals of one command. Options are declared before parsing; anything else
// starting with "-" is a usage error.
class ArgParser {
 public:
  ArgParser(std::string usage, std::vector<std::string> args);
  // An option that takes a value ("--port DEV" or "--port=DEV"); may repeat.
  ArgParser& Value(const std::string& name, const std::string& alias = "");
  // An option without a value.
  ArgParser& Flag(const std::string& name);
  // Parses; throws UsageError. Returns false when --help was asked (usage already printed).
  bool Parse(std::ostream& out);

  bool Has(const std::string& name) const;
  std::optional<std::string> Get(const std::string& name) const;
  std::string GetOr(const std::string& name, const std::string& fallback) const;
  std::vector<std::string> GetAll(const std::string& name) const;
  const std::vector<std::string>& Positionals() const { return positionals_; }
  // The positional at index, or a usage error naming what is missing.
  const std::string& Positional(std::size_t index, const std::string& what) const;
  const std::string& Usage() const { return usage_; }

 private:
  std::string usage_;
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
};

using CommandFunction = std::function<int(Context&, std::vector<std::string> args)>;

struct Command {
  std::string name;
  std::string summary;
  CommandFunction run;
};

// The number text of option, within low..high; a usage error naming the option otherwise.
int ParseIntOption(const std::string& option, const std::string& text, int low, int high);

// Runs the subcommand named by args[0] among commands; prints the list on --help or none given.
int DispatchSubcommand(Context& ctx, const std::string& prefix, const std::vector<Command>& commands,
                       std::vector<std::string> args);

// The whole program: global options, then the command.
int RunCli(int argc, char** argv);

// Commands, each in its own file.
int RunSettingsCommand(Context& ctx, std::vector<std::string> args);
int RunEepromCommand(Context& ctx, std::vector<std::string> args);
int RunTerminalCommand(Context& ctx, std::vector<std::string> args);
int RunSimulateCommand(Context& ctx, std::vector<std::string> args);
int RunFrameCommand(Context& ctx, std::vector<std::string> args);
// "firmware" is a table of subcommands (cmd_firmware.cpp); each adds its entry there.
int RunFirmwareCommand(Context& ctx, std::vector<std::string> args);
int RunTablesCommand(Context& ctx, std::vector<std::string> args);
int RunJtagCommand(Context& ctx, std::vector<std::string> args);
int RunDoctorCommand(Context& ctx, std::vector<std::string> args);
int RunBackupCommand(Context& ctx, std::vector<std::string> args);
int RunRestoreCommand(Context& ctx, std::vector<std::string> args);

}  // namespace tevarro::cli
