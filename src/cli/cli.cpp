// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <unistd.h>

#include <iostream>

#include "assembly/program_assembly.h"
#include "cli/progress_line.h"
#include "shell/data_dir.h"
#include "shell/language.h"
#include "shell/safe_file.h"


namespace tevarro::cli {

namespace {

std::vector<Command> TopLevelCommands() {
  return {
      {"settings", "show or change the settings file", RunSettingsCommand},
      {"eeprom", "convert, inspect, read, write and verify EEPROM images", RunEepromCommand},
      {"terminal", "talk to the decoder's service monitor line by line", RunTerminalCommand},
      {"simulate", "run the simulated decoder on a pseudo-terminal", RunSimulateCommand},
      {"frame", "decode a captured frame buffer into a BMP or JPEG picture", RunFrameCommand},
      {"firmware", "firmware images: checksum block", RunFirmwareCommand},
      {"tables", "export or edit the channel and transponder tables of a table image", RunTablesCommand},
      {"jtag", "identify the processor and erase flash over the JTAG cable", RunJtagCommand},
      {"doctor", "check the serial port, the service monitor, the parallel port and the JTAG cable", RunDoctorCommand},
      {"backup", "read the whole decoder into a backup set with checksums", RunBackupCommand},
      {"restore", "bring a decoder back to a backup set, writing only what differs", RunRestoreCommand},
  };
}

void PrintCommandList(std::ostream& os, const std::string& prefix, const std::vector<Command>& commands) {
  os << "Usage: " << prefix << " COMMAND [OPTIONS]\n\nCommands:\n";
  for (const auto& c : commands) {
    os << "  " << c.name;
    for (std::size_t i = c.name.size(); i < 12; ++i) os << ' ';
    os << "  " << c.summary << '\n';
  }
  os << "\nRun '" << prefix << " COMMAND --help' for the options of a command.\n";
}

}  // namespace

int RunCliUnguarded(int argc, char** argv);

int DispatchSubcommand(Context& ctx, const std::string& prefix, const std::vector<Command>& commands,
                       std::vector<std::string> args) {
  // A usage error is one line saying what is wrong, then where the usage is.
  auto usage_error = [&](const std::string& what) {
    ctx.err << prefix << ": " << what << "\nRun '" << prefix << " --help' for usage.\n";
    return kExitUsage;
  };
  std::string names;
  for (const auto& c : commands) names += (names.empty() ? "" : ", ") + c.name;
  if (args.empty()) return usage_error("a command is needed (" + names + ")");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintCommandList(ctx.out, prefix, commands);
    return kExitOk;
  }
  for (const auto& c : commands) {
    if (c.name == args[0]) {
      args.erase(args.begin());
      try {
        return c.run(ctx, std::move(args));
      } catch (const UsageError& e) {
        ctx.err << prefix << ' ' << c.name << ": " << e.what() << "\nRun '" << prefix << ' ' << c.name
                << " --help' for usage.\n";
        return kExitUsage;
      }
    }
  }
  return usage_error("unknown command '" + PrintablePath(args[0]) + "' (commands: " + names + ")");
}

int RunCli(int argc, char** argv) {
  // Whatever goes wrong inside a command is reported, never left to abort the program.
  try {
    return RunCliUnguarded(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "tevarro-cli: the operation failed: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "tevarro-cli: the operation failed on an unexpected error\n";
  }
  return kExitFailed;
}

int RunCliUnguarded(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string data_dir;
  // --data-dir is accepted anywhere on the line, for every command.
  for (std::size_t i = 0; i < args.size();) {
    if (args[i] == "--data-dir") {
      if (i + 1 >= args.size()) {
        std::cerr << "tevarro-cli: option --data-dir needs a value\nRun 'tevarro-cli --help' for usage.\n";
        return kExitUsage;
      }
      data_dir = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    } else if (args[i].rfind("--data-dir=", 0) == 0) {
      data_dir = args[i].substr(11);
      args.erase(args.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  if (!args.empty() && args[0] == "--version") {
    std::cout << "tevarro-cli " << TEVARRO_VERSION << '\n';
    return kExitOk;
  }
  Context ctx{ProgramDir(), "", std::cout, std::cerr, isatty(STDERR_FILENO) == 1, nullptr, {}};
  ProgressLine progress(std::cout, isatty(STDOUT_FILENO) == 1, std::cerr, ctx.err_is_terminal,
                        [] { return TerminalColumns(STDERR_FILENO); });
  ctx.progress = &progress;
  const ProgramData data =
      LocateProgramData(data_dir.empty() ? std::nullopt : std::optional<std::string>(data_dir), ctx.program_dir);
  ctx.data_folders = data.folders;
  ctx.data_dir = data.folders.user_dir();
  // Said once, before the command's own output; a folder given with --data-dir is taken as it is.
  if (data.located) {
    const Message notice = DataDirNotice(*data.located, FindDataDirGaps(ctx.data_folders));
    if (!notice.empty()) {
      MessageCatalogue catalogue;
      LoadStartLanguage(catalogue, ctx.data_folders);
      ctx.err << Render(notice, catalogue) << '\n';
    }
  }
  return DispatchSubcommand(ctx, "tevarro-cli", TopLevelCommands(), std::move(args));
}

}  // namespace tevarro::cli
