// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line as data: every command with its synopsis, description and options. The
// parser declares its options from here, and --help, the manual page and the bash completion are
// all written from here, so they cannot disagree with what a command accepts.
//
// Adding a command: in its own file, a function returning its CommandSyntax,
//
//   CommandSyntax DoctorCommand() {
//     return {"doctor", "check the bench: serial port, service monitor, parallel port, JTAG",
//             "[--port DEV] [--lpt BACKEND] [--only serial|parallel|jtag]...",
//             "Runs the checks in order and prints one line each ...",   // paragraphs: "\n\n"
//             Options({{{"--only", "", "serial|parallel|jtag", "run only these checks (repeatable)"}},
//                      SerialOptions(), ParallelOptions(), SimulatorOptions()}),
//             RunDoctor};                       // int RunDoctor(Context&, const ArgParser&)
//   }
//
// declared in cli.h, and one line in ProgramCommands() (cli.cpp). A command with subcommands
// leaves run empty and lists them in subcommands. The common options (--data-dir, --quiet,
// --verbose, --help) belong to every command without being listed. The test of the tables
// (tests/cli/test_cli_manual.cpp) then checks the help, the manual and the completion of the
// new command with nothing more to do.
#include <functional>
#include <string>
#include <vector>

namespace tevarro::cli {

struct Context;
class ArgParser;

// What a command does with its parsed line; returns the exit status.
using CommandFunction = std::function<int(Context&, const ArgParser&)>;

// Where an option is listed: the command's own, or one of the groups several commands share.
enum class OptionGroup { Command, Serial, Parallel, Simulator, Common };

struct OptionSyntax {
  std::string name;   // as the command reads it: "--port", "-o"
  std::string alias;  // another spelling, or empty: "--output"
  std::string value;  // the value's placeholder ("DEVICE", "all|low|row:RR"); empty for a flag
  std::string help;   // one line, lower case, no full stop
  OptionGroup group = OptionGroup::Command;
};

struct CommandSyntax {
  std::string name;         // "read"; the program itself for the root
  std::string summary;      // one line, for the lists of commands
  std::string synopsis;     // what follows the command's name in its usage
  std::string description;  // paragraphs separated by "\n\n"; a line starting with two spaces is
                            // kept as it is (a list, an example)
  std::vector<OptionSyntax> options;
  CommandFunction run;  // empty for a command made of subcommands
  std::vector<CommandSyntax> subcommands = {};
};

// The shared groups, as the commands that take them list them.
std::vector<OptionSyntax> SerialOptions();
std::vector<OptionSyntax> ParallelOptions();
std::vector<OptionSyntax> SimulatorOptions();
// --data-dir, --quiet, --verbose and --help: every command takes them.
std::vector<OptionSyntax> CommonOptions();
// The parts one after the other.
std::vector<OptionSyntax> Options(std::initializer_list<std::vector<OptionSyntax>> parts);

// The whole command line: the root, named "tevarro-cli", with every command beneath it.
CommandSyntax ProgramCommands();

// The commands beneath syntax, depth first, each with its full path ("tevarro-cli eeprom read").
struct LeafCommand {
  std::string path;
  const CommandSyntax* syntax;
};
std::vector<LeafCommand> LeafCommands(const CommandSyntax& root);

// The option of syntax (or a common one) that name or its alias spells; null for none.
const OptionSyntax* FindOption(const CommandSyntax& syntax, const std::string& name);

// The --help of a command (path: "tevarro-cli eeprom read"), or of a group of commands; every
// line within 80 columns.
std::string HelpText(const std::string& path, const CommandSyntax& syntax);
// The usage lines alone, wrapped as in the help.
std::string UsageLines(const std::string& path, const CommandSyntax& syntax);

// text wrapped at width, the first line after first_indent spaces, the others after indent.
std::string Wrap(const std::string& text, std::size_t width, std::size_t first_indent, std::size_t indent);

// The manual pages and the completion script, from the tables (manual.cpp, completion.cpp).
std::string CliManualPage(const CommandSyntax& root);
std::string WindowManualPage();
std::string BashCompletion(const CommandSyntax& root);

}  // namespace tevarro::cli
