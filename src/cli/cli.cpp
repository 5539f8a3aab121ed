// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <streambuf>

#include "assembly/program_assembly.h"
#include "cli/progress_line.h"
#include "cli/standard_files.h"
#include "shell/data_dir.h"
#include "shell/language.h"
#include "shell/safe_file.h"

namespace tevarro::cli {

namespace {

constexpr const char* kProgram = "tevarro-cli";

// Every line written through it starts with the program's name, so that a script's log says who
// spoke. Whole lines are passed on at once: the progress line, drawn between them, is never cut.
class PrefixedLines final : public std::streambuf {
 public:
  PrefixedLines(std::ostream& target, std::string prefix) : target_(target), prefix_(std::move(prefix)) {}
  ~PrefixedLines() override { sync(); }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    line_ += static_cast<char>(c);
    if (c == '\n') Pass();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) overflow(static_cast<unsigned char>(s[i]));
    return n;
  }
  int sync() override {
    if (!line_.empty()) Pass();
    return 0;
  }

 private:
  void Pass() {
    // Straight into the target's buffer: through the stream, its tie (standard output, which
    // "-o -" may have pointed here) would be flushed into this buffer again.
    std::streambuf* target = target_.rdbuf();
    if (at_line_start_) target->sputn(prefix_.data(), static_cast<std::streamsize>(prefix_.size()));
    target->sputn(line_.data(), static_cast<std::streamsize>(line_.size()));
    target->pubsync();
    at_line_start_ = line_.back() == '\n';
    line_.clear();
  }

  std::ostream& target_;
  std::string prefix_;
  std::string line_;
  bool at_line_start_ = true;
};

// Takes the options every command shares out of args (anywhere before "--"); false with the
// message for one without its value.
bool TakeCommonOptions(std::vector<std::string>& args, std::string& data_dir, bool& quiet, bool& verbose,
                       std::string& error) {
  for (std::size_t i = 0; i < args.size();) {
    const std::string& a = args[i];
    if (a == "--") break;
    if (a == "--data-dir") {
      if (i + 1 >= args.size()) {
        error = "option --data-dir needs a value";
        return false;
      }
      data_dir = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      continue;
    }
    if (a.rfind("--data-dir=", 0) == 0) {
      data_dir = a.substr(11);
    } else if (a == "--quiet" || a == "-q") {
      quiet = true;
    } else if (a == "--verbose" || a == "-v") {
      verbose = true;
    } else {
      ++i;
      continue;
    }
    args.erase(args.begin() + static_cast<long>(i));
  }
  return true;
}

// The usage error of the command typed as path: what is wrong, its usage, where its help is.
int UsageErrorOf(Context& ctx, const std::string& path, const CommandSyntax& syntax, const std::string& what) {
  const std::string command = path == kProgram ? std::string() : path.substr(std::string(kProgram).size() + 1) + ": ";
  ctx.err << command << what << '\n' << UsageLines(path, syntax) << "Run '" << path << " --help' for its options.\n";
  return kExitUsage;
}

const CommandSyntax* FindSubcommand(const CommandSyntax& syntax, const std::string& name) {
  for (const CommandSyntax& sub : syntax.subcommands) {
    if (sub.name == name) return &sub;
  }
  return nullptr;
}

// "help [COMMAND...]": the help of the command the words name.
int Help(Context& ctx, const std::string& path, const CommandSyntax& syntax, const std::vector<std::string>& words) {
  std::string at = path;
  const CommandSyntax* command = &syntax;
  for (const std::string& word : words) {
    const CommandSyntax* sub = FindSubcommand(*command, word);
    if (sub == nullptr) return UsageErrorOf(ctx, at, *command, "no command '" + PrintablePath(word) + "'");
    command = sub;
    at += ' ' + word;
  }
  ctx.out << HelpText(at, *command);
  return kExitOk;
}

// The data directory --data-dir names must be there: a typing error would otherwise run on
// built-in defaults, every symbol rate 0, and succeed.
bool DataDirExists(Context& ctx) {
  std::error_code ec;
  if (!ctx.data_dir_named || std::filesystem::is_directory(ctx.data_folders.user_dir(), ec)) return true;
  MessageCatalogue catalogue;
  LoadStartLanguage(catalogue, ctx.data_folders);
  ctx.err << Render(Message(OwnText::DataDirMissing, {PrintablePath(ctx.data_folders.user_dir())}), catalogue) << '\n';
  return false;
}

}  // namespace

CommandSyntax ProgramCommands() {
  // One line per command; each command's table is in its own file (command_syntax.h says how to
  // add one).
  return {kProgram,
          "Tevarro's decoder service operations for scripts and batch work",
          "COMMAND [OPTIONS]",
          "Runs the operations of the windowed program tevarro without a window, on the settings and data "
          "files of its data directory.",
          {},
          {},
          {
              SettingsSyntax(),
              EepromSyntax(),
              TerminalSyntax(),
              FirmwareSyntax(),
              JtagSyntax(),
              TablesSyntax(),
              FrameSyntax(),
              PortsSyntax(),
              DoctorSyntax(),
              BackupSyntax(),
              RestoreSyntax(),
              SimulateSyntax(),
          }};
}

std::string InputPath(Context& ctx, const std::string& path) {
  return path == "-" && ctx.files != nullptr ? ctx.files->Input() : path;
}

std::string OutputPath(Context& ctx, const std::string& path) {
  return path == "-" && ctx.files != nullptr ? ctx.files->Output() : path;
}

int Dispatch(Context& ctx, const std::string& path, const CommandSyntax& syntax, std::vector<std::string> args) {
  if (!syntax.subcommands.empty()) {
    std::string names;
    for (const auto& c : syntax.subcommands) names += (names.empty() ? "" : ", ") + c.name;
    if (args.empty()) return UsageErrorOf(ctx, path, syntax, "a command is needed (" + names + ")");
    if (args[0] == "--help" || args[0] == "-h") return Help(ctx, path, syntax, {});
    if (args[0] == "help") return Help(ctx, path, syntax, std::vector<std::string>(args.begin() + 1, args.end()));
    const CommandSyntax* sub = FindSubcommand(syntax, args[0]);
    if (sub == nullptr)
      return UsageErrorOf(ctx, path, syntax, "unknown command '" + PrintablePath(args[0]) + "' (commands: " + names + ")");
    args.erase(args.begin());
    return Dispatch(ctx, path + ' ' + sub->name, *sub, std::move(args));
  }
  try {
    ArgParser parser(syntax, path, std::move(args));
    if (!parser.Parse(ctx.out)) return kExitOk;
    if (!DataDirExists(ctx)) return kExitFailed;
    const int status = syntax.run(ctx, parser);
    if (ctx.files != nullptr && !ctx.files->Finish(status == kExitOk)) return kExitFailed;
    return status;
  } catch (const UsageError& e) {
    if (ctx.files != nullptr) ctx.files->Finish(false);
    return UsageErrorOf(ctx, path, syntax, e.what());
  }
}

int RunCliUnguarded(int argc, char** argv, std::ostream& err);

int RunCli(int argc, char** argv) {
  PrefixedLines prefixed(std::cerr, std::string(kProgram) + ": ");
  std::ostream err(&prefixed);
  // Whatever goes wrong inside a command is reported, never left to abort the program.
  try {
    return RunCliUnguarded(argc, argv, err);
  } catch (const std::exception& e) {
    err << "the operation failed: " << e.what() << '\n';
  } catch (...) {
    err << "the operation failed on an unexpected error\n";
  }
  return kExitFailed;
}

int RunCliUnguarded(int argc, char** argv, std::ostream& err) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const CommandSyntax commands = ProgramCommands();
  // The build writes the manual pages and the completion script from the tables (hidden modes).
  if (args.size() == 2 && args[0] == "--print-man") {
    if (args[1] != kProgram && args[1] != "tevarro") return kExitUsage;
    std::cout << (args[1] == kProgram ? CliManualPage(commands) : WindowManualPage());
    return kExitOk;
  }
  if (args.size() == 1 && args[0] == "--print-completion") {
    std::cout << BashCompletion(commands);
    return kExitOk;
  }
  std::string data_dir, error;
  bool quiet = false, verbose = false;
  if (!TakeCommonOptions(args, data_dir, quiet, verbose, error)) {
    err << error << "\nRun '" << kProgram << " --help' for usage.\n";
    return kExitUsage;
  }
  if (!args.empty() && args[0] == "--version") {
    std::cout << kProgram << ' ' << TEVARRO_VERSION << '\n';
    return kExitOk;
  }
  Context ctx{ProgramDir(), "", std::cout, err, isatty(STDERR_FILENO) == 1, nullptr, {}};
  ctx.quiet = quiet;
  ctx.verbose = verbose && !quiet;
  // Quiet leaves the terminal to results and errors: no progress line either.
  ProgressLine progress(std::cout, isatty(STDOUT_FILENO) == 1, std::cerr, ctx.err_is_terminal && !quiet,
                        [] { return TerminalColumns(STDERR_FILENO); });
  ctx.progress = &progress;
  StandardFiles files(std::cout, std::cin, err);
  ctx.files = &files;
  const ProgramData data =
      LocateProgramData(data_dir.empty() ? std::nullopt : std::optional<std::string>(data_dir), ctx.program_dir);
  ctx.data_folders = data.folders;
  ctx.data_dir = data.folders.user_dir();
  ctx.data_dir_named = !data_dir.empty();
  MessageCatalogue catalogue;
  if (data.located || ctx.verbose) LoadStartLanguage(catalogue, ctx.data_folders);
  // Said once, before the command's own output; a folder given with --data-dir is taken as it is.
  if (data.located && !quiet) {
    const Message notice = DataDirNotice(*data.located, FindDataDirGaps(ctx.data_folders));
    if (!notice.empty()) ctx.err << Render(notice, catalogue) << '\n';
  }
  if (ctx.verbose) {
    const std::string& shipped = ctx.data_folders.shipped_dir();
    ctx.err << Render(Message(OwnText::VerboseDataFolders,
                              {PrintablePath(ctx.data_folders.user_dir()), shipped.empty() ? "-" : PrintablePath(shipped)}),
                      catalogue)
            << '\n';
  }
  return Dispatch(ctx, kProgram, commands, std::move(args));
}

}  // namespace tevarro::cli
