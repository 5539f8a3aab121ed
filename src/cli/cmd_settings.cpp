// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli settings show | set KEY=VALUE...
#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_session.h"
#include "shell/configuration.h"
#include "shell/ini_file.h"
#include "shell/message_catalogue.h"
#include "shell/safe_file.h"
#include "shell/settings.h"
#include "shell/settings_check.h"
#include "shell/settings_store.h"

namespace tevarro::cli {

namespace {

// Loads as the windowed program does at start, with the serial ports the system lists (no port
// is built or opened: the command only looks), and prints what SaveSettings would write, then the
// lists built and the symbol-rate table.
int Show(Context& ctx, std::vector<std::string> args) {
  ArgParser parser("usage: tevarro-cli settings show\n", std::move(args));
  if (!parser.Parse(ctx.out)) return kExitOk;
  if (!parser.Positionals().empty()) throw UsageError("settings show takes no arguments");

  CliSession cli(ctx);
  cli.StartOffline(CliSession::SerialPortList::Needed);  // Puerto is shown as the index into them
  const Settings& settings = cli.session().settings;
  const Configuration& configuration = cli.session().configuration;

  for (const auto& [key, value] : SavedSettingValues(settings)) ctx.out << key << '=' << value << '\n';
  ctx.out << "--\n";
  auto list = [&ctx](const char* name, const std::vector<std::string>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) ctx.out << name << '\t' << i << '\t' << entries[i] << '\n';
  };
  list("Idioma", settings.languages);
  list("FlashIC", settings.flash_chips);
  list("Model", configuration.Entries(ConfigList::Model));
  list("SR", settings.symbol_rate_files);
  for (std::size_t i = 0; i < settings.SymbolRateTable.size(); ++i) {
    ctx.out << "SymbolRate\t" << i << '\t' << settings.SymbolRateTable[i] << '\n';
  }
  return kExitOk;
}

// Writes the keys into the settings file with its validating setter; every other line stays as it
// was. A key or a value the setter refuses is a usage error, and nothing is written.
int Set(Context& ctx, std::vector<std::string> args) {
  ArgParser parser("usage: tevarro-cli settings set KEY=VALUE...\n"
                   "Writes each KEY=VALUE into the settings file, each line in place and every other line as\n"
                   "it was. KEY is a key of the settings file (case-sensitive, such as Velocidad, PestañaActiva,\n"
                   "or a numbered list key such as Idioma5 or FlashIC3); VALUE must be one the key takes: a\n"
                   "number within its range, a position in its list (-1 for none), 0 or 1 for a check box,\n"
                   "upper-case hexadecimal for an address. An empty VALUE stands for the key's default.\n"
                   "Nothing is written when one of them is refused (exit status 2).\n",
                   std::move(args));
  if (!parser.Parse(ctx.out)) return kExitOk;
  if (parser.Positionals().empty()) throw UsageError("settings set needs at least one KEY=VALUE");
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& a : parser.Positionals()) {
    auto eq = a.find('=');
    std::string key = eq == std::string::npos ? std::string() : a.substr(0, eq);
    // The reader trims keys: a key with blanks around it could never be read back.
    bool blank_edge = !key.empty() && (key.front() == ' ' || key.back() == ' ' || key.front() == '\t' ||
                                       key.back() == '\t');
    if (key.empty() || blank_edge || key.find_first_of("\r\n[]") != std::string::npos) {
      throw UsageError("'" + a + "' is not KEY=VALUE");
    }
    pairs.emplace_back(key, a.substr(eq + 1));
  }

  // The lists an index is checked against, and the language the refusals are given in.
  CliSession cli(ctx);
  cli.StartOffline();
  const Session& session = cli.session();
  Message error;
  if (!ctx.data_folders.PrepareUserDir(error)) {
    ctx.err << "tevarro-cli settings set: " << Render(Message(OwnText::NothingWritten, {error}), session.catalogue)
            << '\n';
    return kExitFailed;
  }
  const std::string path = ctx.data_folders.WritePath(kSettingsFileName);
  // Held from the read to the rename: two updates at once both keep their keys.
  FileUpdateLock lock(path);
  std::string bytes;
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && !ReadWholeFile(path, bytes, error, kMaxIniFileBytes)) {
    ctx.err << "tevarro-cli settings set: " << Render(Message(OwnText::SettingsFileKept, {error}), session.catalogue)
            << '\n';
    return kExitFailed;
  }
  IniFile ini = IniFile::FromBytes(bytes);
  const Message refusal = SetSettings(ini, pairs, ctx.data_folders, session.settings.serial_ports);
  if (!refusal.empty()) throw UsageError(Render(refusal, session.catalogue));
  if (!ini.Save(path, error)) {
    ctx.err << "tevarro-cli settings set: " << Render(error, session.catalogue) << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int RunSettingsCommand(Context& ctx, std::vector<std::string> args) {
  std::vector<Command> sub = {
      {"show", "print the settings as they would be saved, and the lists built", Show},
      {"set", "write KEY=VALUE pairs into the settings file", Set},
  };
  return DispatchSubcommand(ctx, "tevarro-cli settings", sub, std::move(args));
}

}  // namespace tevarro::cli
