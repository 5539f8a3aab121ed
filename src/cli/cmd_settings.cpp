// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli settings show | set KEY=VALUE...
#include <algorithm>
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
int Show(Context& ctx, const ArgParser& parser) {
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
int Set(Context& ctx, const ArgParser& parser) {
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

  // The lists an index is checked against (the serial ports too), and the language the refusals
  // are given in.
  CliSession cli(ctx);
  cli.StartOffline(CliSession::SerialPortList::Needed);
  const Session& session = cli.session();
  // A port chosen by its index is kept by its path too, as choosing it in the window keeps it;
  // without that the path stored before would still win at the next start.
  const bool path_given = std::any_of(pairs.begin(), pairs.end(), [](const auto& p) { return p.first == "PuertoRuta"; });
  for (std::size_t i = 0; i < pairs.size() && !path_given; ++i) {
    if (pairs[i].first != "Puerto") continue;
    const auto index = IniFile::ParseInteger(pairs[i].second);
    if (index) pairs.emplace_back("PuertoRuta", Configuration::PortPathOf(session.settings, static_cast<int>(*index)));
    break;
  }
  Message error;
  if (!ctx.data_folders.PrepareUserDir(error)) {
    ctx.err << Render(Message(OwnText::NothingWritten, {error}), session.catalogue)
            << '\n';
    return kExitFailed;
  }
  const std::string path = ctx.data_folders.WritePath(kSettingsFileName);
  // Held from the read to the rename: two updates at once both keep their keys.
  FileUpdateLock lock(path);
  std::string bytes;
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && !ReadWholeFile(path, bytes, error, kMaxIniFileBytes)) {
    ctx.err << Render(Message(OwnText::SettingsFileKept, {error}), session.catalogue)
            << '\n';
    return kExitFailed;
  }
  IniFile ini = IniFile::FromBytes(bytes);
  const Message refusal = SetSettings(ini, pairs, ctx.data_folders, session.settings.serial_ports);
  if (!refusal.empty()) {
    std::string why = Render(refusal, session.catalogue);
    // Puerto is a position in the list; a device path given to it belongs in PuertoRuta.
    for (const auto& [key, value] : pairs) {
      if (key == "Puerto" && !value.empty() && value.front() == '/')
        why += " " + Render(Message(OwnText::PortPathKeyHint, {PrintablePath(value)}), session.catalogue);
    }
    throw UsageError(why);
  }
  if (!ini.Save(path, error)) {
    ctx.err << Render(error, session.catalogue) << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

CommandSyntax SettingsSyntax() {
  return {"settings",
          "show or change the settings file",
          "",
          "",
          {},
          {},
          {
              {"show", "print the settings as they would be saved, and the lists built", "",
               "Loads the settings file as the windowed program does at start and prints what it would write at "
               "close, one KEY=VALUE line per key in its order; then, after a line \"--\", the lists built "
               "(LIST<TAB>INDEX<TAB>NAME: Idioma, FlashIC, Model, SR) and the symbol-rate table "
               "(SymbolRate<TAB>INDEX<TAB>VALUE). Writes nothing.",
               {}, Show},
              {"set", "write KEY=VALUE pairs into the settings file", "KEY=VALUE...",
               "Writes each KEY=VALUE into the settings file, each line in place and every other line as it "
               "was. KEY is a key of the settings file (case-sensitive, such as Velocidad, PestañaActiva, or a "
               "numbered list key such as Idioma5 or FlashIC3); VALUE must be one the key takes: a number within "
               "its range, a position in its list (-1 for none), 0 or 1 for a check box, upper-case hexadecimal "
               "for an address. An empty VALUE stands for the key's default.\n\n"
               "The serial port is kept as a device path in PuertoRuta (its /dev/serial/by-id name where it has "
               "one), which wins over the index Puerto: PuertoRuta=/dev/serial/by-id/... chooses a device "
               "whatever sorts before it; Puerto=N chooses entry N of the ports listed now (see 'tevarro-cli "
               "ports') and keeps its path.\n\n"
               "Nothing is written when one of them is refused (exit status 2).",
               {}, Set},
          }};
}

}  // namespace tevarro::cli
