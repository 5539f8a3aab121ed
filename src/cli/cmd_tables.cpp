// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli tables: the channel and transponder tables of a table image, as the tuning tab
// loads, edits, exports and saves them.
#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_session.h"
#include "shell/hex.h"
#include "shell/configuration.h"
#include "shell/file_dialogs.h"
#include "shell/message_catalogue.h"
#include "shell/settings.h"
#include "shell/work_tabs.h"
#include "tuning/tuning_tab.h"
#include "tuning/tuning_tables.h"

namespace tevarro::cli {

namespace {

// Exports or edits the tables of an image by driving the tuning tab from the command line. Both
// commands check their arguments, start a session through TablesSetup, hand the chooser the
// requested table positions, load the image and end in the tab's SaveFile. Edit first turns its
// --op and --append values into a list of closures, and runs them in order once the image is
// loaded. The closures share the session's tables, tab and settings, so each one sees what the
// earlier ones changed. Bad arguments leave as UsageError; a failed load, append or save returns
// kExitFailed.
constexpr std::int64_t kSection = 0x10000;
// Section indexes run from 0 to 31, so the highest position accepted is 31 * 0x10000 = 0x1F0000.
constexpr int kPositionChoices = 32;

// The unsigned char parameter matters: std::toupper is undefined for a negative char, which a byte
// above 0x7F can be.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Empty text is turned into -1 so that it is refused by the same test as text HexToInt64 answers
// with a negative number. The result is therefore zero or more, which the division and remainder
// in PlanOperation rely on. The option name serves only the message.
std::int64_t ParseHexOption(const std::string& option, const std::string& text) {
  std::int64_t v = text.empty() ? -1 : HexToInt64(Upper(text));
  if (v < 0) throw UsageError(option + " takes a hexadecimal position, not '" + text + "'");
  return v;
}

// Everything a table command works with: settings and language from the data directory, the
// tables and the tab's file commands, answering through standard error.
struct TablesSetup {
  // The references are bound in the order the members are declared: cli is built, Started runs
  // StartOffline, and only then are settings, tables and tab taken from the started session.
  explicit TablesSetup(Context& ctx)
      : cli(ctx),
        session(Started(cli)),
        settings(session.settings),
        dialogs(cli.dialogs()),
        tables(session.tuning_tables),
        tab(session.tuning_tab),
        chooser(cli.decisions()) {}

  // Static because it runs inside the initialiser list, while the object is still being built. It
  // puts the start between building cli and taking the first reference into its session.
  static Session& Started(CliSession& cli) {
    cli.StartOffline();
    return cli.session();
  }

  // Loads IMAGE as the tuning tab does; false (the reason already on standard error) on failure.
  bool Load(const std::string& path, bool ram) {
    bool shown = tab.LoadFile(path, ram ? kLoadRamFilter : kLoadFlashFilter);
    // Tested whatever LoadFile returned: an error left in the chooser fails the load even when
    // shown is true, and this is where it gets printed.
    if (!chooser.section_error.empty()) {
      dialogs.ShowError(chooser.section_error);
      return false;
    }
    return shown;
  }

  // Has to stay the first member. The references below point into it or its session, and members
  // are initialised in declaration order whatever the initialiser list says.
  CliSession cli;
  Session& session;
  Settings& settings;
  CliDialogs& dialogs;
  TuningTables& tables;
  TuningTab& tab;
  // Answers which table to take from --tcs-position / --tpt-position.
  CliDecisions& chooser;
};

// Returns true for ram and false for flash. There is no default, and the match is case-sensitive.
bool KindOption(const ArgParser& args) {
  auto kind = args.Get("--kind");
  if (!kind) throw UsageError("--kind flash|ram is required");
  if (*kind != "flash" && *kind != "ram") throw UsageError("--kind takes flash or ram, not '" + *kind + "'");
  return *kind == "ram";
}

// Call before Load, since the chooser is asked while the image is being loaded. An option that was
// not given leaves the chooser's own value untouched.
void ReadChooserOptions(const ArgParser& args, CliDecisions& chooser) {
  if (auto v = args.Get("--tcs-position")) chooser.tcs_position = ParseHexOption("--tcs-position", *v);
  if (auto v = args.Get("--tpt-position")) chooser.tpt_position = ParseHexOption("--tpt-position", *v);
}

// All options are checked before TablesSetup is built, so a wrong command line is refused without
// starting a session. The table positions are the exception: they need the chooser, so they are
// parsed after the start but still before the image is read.
int Export(Context& ctx, const ArgParser& args) {
  const std::string& image = args.Positional(0, "IMAGE");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  const bool ram = KindOption(args);
  const std::string page = args.GetOr("--page", "");
  if (page != "channels" && page != "transponders") throw UsageError("--page channels|transponders is required");
  const std::string format = args.GetOr("--format", "");
  if (format != "txt" && format != "html" && format != "csv") throw UsageError("--format txt|html|csv is required");
  const auto out = args.Get("-o");
  if (!out) throw UsageError("-o OUT is required");
  if (ram && page == "transponders") throw UsageError("a RAM table has no transponder table");

  const std::string image_path = InputPath(ctx, image);
  const std::string out_path = OutputPath(ctx, *out);
  TablesSetup setup(ctx);
  ReadChooserOptions(args, setup.chooser);
  if (!setup.Load(image_path, ram)) return kExitFailed;
  const TableKind kind = page == "channels" ? TableKind::Channels : TableKind::Transponders;
  // The tab takes the format as the filter index of its save dialog, so the format comes from
  // --format and not from the extension of OUT. The CSV index is asked of the tab, the other two
  // are constants.
  const int filter = format == "txt" ? kSaveTextFilter : format == "html" ? kSaveHtmlFilter : setup.tab.CsvSaveFilterIndex();
  return setup.tab.SaveFile(out_path, filter, kind) ? kExitOk : kExitFailed;
}

// ---- tables edit ----

struct Step {
  // Tells how text is read: true makes it a file path, false the words of an operation.
  bool append = false;
  std::string text;  // the operation, or the file to append
};

// --op and --append in the order given (the parser keeps each option's values apart).
std::vector<Step> StepsInOrder(const std::vector<std::string>& raw) {
  std::vector<Step> steps;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::string& a = raw[i];
    // Everything after a bare -- is a plain argument, even if it looks like --op.
    if (a == "--") break;
    for (const char* name : {"--op", "--append"}) {
      const std::string n = name;
      // Stepping i past the value keeps a value that itself reads --append from being taken as an
      // option. The reference a still names the option word after the step, so the second pass of
      // the inner loop cannot match the value either.
      if (a == n && i + 1 < raw.size()) steps.push_back({n == "--append", raw[++i]});
      else if (a.rfind(n + "=", 0) == 0) steps.push_back({n == "--append", a.substr(n.size() + 1)});
    }
  }
  return steps;
}

// Any run of blanks separates words, so text made only of blanks gives an empty list, which
// PlanOperation refuses.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Digits only and at most six of them, so std::stoi sees 999999 at most and cannot overflow. Zero
// passes here; the callers refuse it with their own range check.
int SlotNumber(const std::string& text, const std::string& op) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }) ||
      text.size() > 6)
    throw UsageError("--op '" + op + "': '" + text + "' is not a slot number");
  return std::stoi(text);
}

// Both ends are inclusive and count from 1; a single slot has first equal to last.
struct Range {
  int first, last;
};

// Reads "3-7" as 3 to 7 and "5" as 5 to 5. "3-" fails because the part after the dash is empty,
// and "3-7-9" because "7-9" is not all digits. With a count of 0 every range is refused.
Range SlotRange(const std::string& text, const std::string& op, int count) {
  auto dash = text.find('-');
  Range r{};
  r.first = SlotNumber(text.substr(0, dash), op);
  r.last = dash == std::string::npos ? r.first : SlotNumber(text.substr(dash + 1), op);
  if (r.first < 1 || r.first > r.last || r.last > count)
    throw UsageError("--op '" + op + "': slots " + text + " are not within 1-" + std::to_string(count));
  return r;
}

// Checks one operation and returns what running it does.
std::function<void()> PlanOperation(const std::string& op, TablesSetup& s, bool ram) {
  // The checks happen now, the change only when the returned closure runs. The closures refer to
  // the setup or its tables and tab, so they must not outlive it; words and numbers are copied
  // into them.
  auto w = Words(op);
  // Builds the error and leaves the throw to the caller, so each refusal reads as a throw where it
  // happens.
  auto bad = [&](const std::string& why) { return UsageError("--op '" + op + "': " + why); };
  if (w.empty()) throw bad("empty operation");
  auto& tables = s.tables;
  auto& tab = s.tab;
  // Each operation that names channels or transponders passes through here, so a RAM image's
  // missing transponder table is refused while planning.
  auto table_of = [&](const std::string& word) {
    if (word == "channels") return TableKind::Channels;
    if (word == "transponders") {
      if (ram) throw bad("a RAM table has no transponder table");
      return TableKind::Transponders;
    }
    throw bad("expected channels or transponders, not '" + word + "'");
  };
  const std::string& verb = w[0];
  if (verb == "move" || verb == "drag") {
    if (w.size() != 5 || w[3] != "to") throw bad(verb + " channels|transponders " +
                                                 (verb == "move" ? "FIRST-LAST" : "FROM") + " to DEST");
    TableKind kind = table_of(w[1]);
    const int count = tables.SlotCount(kind);
    if (verb == "move") {
      Range r = SlotRange(w[2], op, count);
      std::string destination = w[4];
      // The page puts an impossible destination at slot 1; a script gets told instead.
      const int slot = SlotNumber(destination, op);
      if (slot < 1 || slot > count)
        throw bad("destination " + destination + " is not within 1-" + std::to_string(count));
      // Move takes the destination as text, so the number parsed above serves only the check. The
      // closure owns its copy, and mutable lets it be passed as a non-const string.
      return [&tab, kind, r, destination]() mutable { tab.Move(kind, r.first, r.last, destination); };
    }
    // SlotRange is used for its bounds check, so a FROM or TO of 0 or beyond the last slot is
    // refused before any row moves.
    int from = SlotRange(w[2], op, count).first, to = SlotRange(w[4], op, count).first;
    return [&tables, kind, from, to] {
      if (kind == TableKind::Channels) tables.ChannelRowDragged(from, to);
      else tables.TransponderRowDragged(from, to);
    };
  }
  if (verb == "delete" || verb == "copy" || verb == "cut" || verb == "paste") {
    if (w.size() != 3) throw bad(verb + " channels|transponders " + (verb == "paste" ? "AT" : "FIRST-LAST"));
    TableKind kind = table_of(w[1]);
    Range r = SlotRange(w[2], op, tables.SlotCount(kind));
    if (verb == "delete") return [&tab, kind, r] { tab.Delete(kind, r.first, r.last); };
    if (verb == "copy") return [&tables, kind, r] { tables.CopyRows(kind, r.first, r.last); };
    if (verb == "cut") return [&tables, kind, r] { tables.CutRows(kind, r.first, r.last); };
    // A lone number such as 12 gives first and last both 12 and passes; 12-14 is refused.
    if (r.first != r.last) throw bad("paste takes one slot");
    return [&tab, kind, r] { tab.Paste(kind, r.first); };
  }
  if (verb == "flag") {
    if (w.size() != 4) throw bad("flag FIRST-LAST active|parental|favourite|unknown on|off");
    // Only channels carry these flags, so the operation names no table: the range is the second
    // word and is checked against the channel slots.
    Range r = SlotRange(w[1], op, tables.ChannelSlotCount());
    const std::pair<const char*, std::uint8_t> flags[] = {
        {"active", kStatusActive}, {"parental", kStatusParental}, {"favourite", kStatusFavourite}, {"unknown", kStatusUnknown}};
    auto f = std::find_if(std::begin(flags), std::end(flags), [&](const auto& e) { return w[2] == e.first; });
    if (f == std::end(flags)) throw bad("unknown flag '" + w[2] + "'");
    if (w[3] != "on" && w[3] != "off") throw bad("flag takes on or off, not '" + w[3] + "'");
    // Copied out because the flags array is gone by the time the closure runs.
    const std::uint8_t flag = f->second;
    const bool on = w[3] == "on";
    return [&tables, flag, on, r] { tables.SetStatusFlag(flag, on, r.first, r.last); };
  }
  if (verb == "encryption") {
    if (w.size() != 3) throw bad("encryption FIRST-LAST none|seca|nagravision|betacrypt|irdeto|viaccess");
    Range r = SlotRange(w[1], op, tables.ChannelSlotCount());
    // Must keep the order of kEncryptionChoices, since the place found here is the index used
    // there: irdeto is at 4 and takes kEncryptionChoices[4].code. A name inserted in one list
    // alone would shift the codes after it.
    const char* names[] = {"none", "seca", "nagravision", "betacrypt", "irdeto", "viaccess"};
    auto n = std::find(std::begin(names), std::end(names), w[2]);
    if (n == std::end(names)) throw bad("unknown encryption system '" + w[2] + "'");
    const int code = kEncryptionChoices[static_cast<std::size_t>(n - std::begin(names))].code;
    return [&tables, code, r] { tables.SetEncryption(code, r.first, r.last); };
  }
  if (verb == "position") {
    if (w.size() != 3 || (w[1] != "tcs" && w[1] != "tpt")) throw bad("position tcs|tpt HEX");
    std::int64_t v = ParseHexOption("position", w[2]);
    // 1F0000 divides to 31 and passes, 200000 divides to 32 and is refused, and 18000 is refused
    // for its remainder of 8000.
    if (v % kSection != 0 || v / kSection >= kPositionChoices)
      throw bad("the position must be one of 00000, 10000, ... 1F0000");
    const int index = static_cast<int>(v / kSection);
    const bool tcs = w[1] == "tcs";
    // The clash is tested when the step runs, because an earlier step may have moved the other
    // table. With TPT in section 1, "position tpt 20000" followed by "position tcs 10000" works,
    // though the second would be refused against the starting settings.
    return [&s, tcs, index, op] {
      // The two tables never share a section: the same rule as the configuration page's.
      if ((tcs ? s.settings.TPT : s.settings.TCS) == index)
        throw UsageError("--op '" + op + "': that section holds the other table");
      (tcs ? s.settings.TCS : s.settings.TPT) = index;
    };
  }
  throw bad("unknown operation '" + verb + "'");
}

// With no steps at all the plan is empty, and the image is simply loaded and saved again.
int Edit(Context& ctx, const ArgParser& args) {
  const auto steps = StepsInOrder(args.Raw());
  const std::string& image = args.Positional(0, "IMAGE");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  const bool ram = KindOption(args);
  const auto out = args.Get("-o");
  if (!out) throw UsageError("-o OUT is required");
  if (ram && std::any_of(steps.begin(), steps.end(), [](const Step& s) { return s.append; }))
    throw UsageError("--append needs a FLASH table; a RAM table has no transponders");

  const std::string image_path = InputPath(ctx, image);
  const std::string out_path = OutputPath(ctx, *out);
  TablesSetup setup(ctx);
  ReadChooserOptions(args, setup.chooser);
  // Has to come before planning: SlotRange checks slot numbers against the counts the tables hold
  // at that moment.
  setup.tables.SyncSlotCounts();
  // Every operation is checked before the image is read, so a typing error changes nothing.
  std::vector<std::function<void()>> plan;
  for (const auto& step : steps) {
    if (step.append) {
      std::string file = InputPath(ctx, step.text);
      // The path is captured by copy because it ends with this loop pass; setup is captured by
      // reference and outlives the plan.
      plan.push_back([&setup, file] {
        // The empty exception only stops the plan.
        if (setup.tab.AppendFile(file) != kParseOk) throw std::runtime_error("");
      });
    } else {
      plan.push_back(PlanOperation(step.text, setup, ram));
    }
  }
  if (!setup.Load(image_path, ram)) return kExitFailed;
  // The positions on the command line are meant for IMAGE. Clearing this after its load and before
  // the plan runs leaves appended files to give their first tables.
  setup.chooser.section_options = false;
  try {
    for (auto& run : plan) run();
  } catch (const std::runtime_error& e) {
    // A position step can still raise a UsageError at this stage; it is passed on so that it is
    // reported as a usage error instead of ending here without a message.
    if (dynamic_cast<const UsageError*>(&e)) throw;
    return kExitFailed;  // the append's message is already on standard error
  }
  // Reached only when every step has run, so a plan that stops halfway saves nothing.
  return setup.tab.SaveFile(out_path, 1, TableKind::Channels) ? kExitOk : kExitFailed;
}

}  // namespace

// The operations and encryption names in the help are plain text, so a change to the words
// PlanOperation accepts has to be repeated here by hand.
CommandSyntax TablesSyntax() {
  // Shared by both commands: Options joins this list to each one's own, so an option added here
  // appears in both.
  const std::vector<OptionSyntax> positions = {
      {"--kind", "", "flash|ram", "a FLASH image holding both tables, or a RAM channel table"},
      {"-o", "--output", "OUT", "the file written (- for standard output)"},
      {"--tcs-position", "", "HEX", "the channel table to take when the image holds several (default: the first)"},
      {"--tpt-position", "", "HEX", "the transponder table to take likewise"}};
  return {"tables",
          "export or edit the channel and transponder tables of a table image",
          "",
          "",
          {},
          {},
          {
              {"export", "write a table page as text, HTML or CSV",
               "IMAGE --kind flash|ram --page channels|transponders --format txt|html|csv -o OUT "
               "[--tcs-position HEX] [--tpt-position HEX]",
               "Loads IMAGE as the tuning tab does (a FLASH image holding both tables, or a RAM channel table) and "
               "writes the grid of one page as its text (tab-separated), HTML or CSV (UTF-8) export.",
               Options({{{"--page", "", "channels|transponders", "the page exported"},
                         {"--format", "", "txt|html|csv", "the export's format"}},
                        positions}),
               Export},
              {"edit", "apply table operations and save the table image",
               "IMAGE --kind flash|ram [--op OP]... [--append FILE]... -o OUT [--tcs-position HEX] "
               "[--tpt-position HEX]",
               "Loads IMAGE, applies the operations and appends in the order given, and saves the table image as "
               "\"Guardar como...\" does (a FLASH image is rebuilt, moving its tables to the positions chosen). "
               "Slot numbers are decimal. OP is one of:\n"
               "  move channels|transponders FIRST-LAST to DEST\n"
               "  delete channels|transponders FIRST-LAST\n"
               "  copy channels|transponders FIRST-LAST\n"
               "  cut channels|transponders FIRST-LAST\n"
               "  paste channels|transponders AT\n"
               "  drag channels|transponders FROM to TO\n"
               "  flag FIRST-LAST active|parental|favourite|unknown on|off\n"
               "  encryption FIRST-LAST none|seca|nagravision|betacrypt|irdeto|viaccess\n"
               "  position tcs|tpt HEX\n"
               "copy, cut and paste share one clipboard within the command. --append fills the free slots with "
               "another FLASH file's tables (its first tables when it holds several).",
               Options({{{"--op", "", "OP", "one table operation (repeatable, applied in order)"},
                         {"--append", "", "FILE", "append another FLASH file's tables (repeatable)"}},
                        positions}),
               Edit},
          }};
}

}  // namespace tevarro::cli
