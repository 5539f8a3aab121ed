// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli eeprom: file conversion, the interpreted fields, and read / write / verify over the
// serial link, on the same readers, writers, field rules and transfers as the "Eeprom" page.
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_session.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"
#include "eeprom/eeprom_compare.h"
#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_files.h"
#include "eeprom/eeprom_image.h"
#include "eeprom/eeprom_transfer.h"
#include "shell/hex.h"
#include "shell/configuration.h"
#include "shell/message_catalogue.h"
#include "shell/safe_file.h"
#include "shell/settings.h"

namespace tevarro::cli {

namespace {

// Carries out the EEPROM subcommands in two groups. Convert, Diff and Fields work on files and
// start the session offline, for its settings and message catalogue; reading, writing and
// verifying share Transfer, which opens the serial link and branches on the direction. The file
// formats are parsed before a session starts, so a wrong one is reported without touching the
// port. In a transfer the session's eeprom_image is the shared buffer: LoadImage fills it before
// the start, and after a good read SaveImage writes it out.
constexpr const char* kFormats = "tevarro|fendral|bin";

// A missing option and an unknown word get different messages, and the words are matched exactly.
// kFormats only feeds those messages, so a new format needs a branch here, a change to kFormats
// and one to the option tables below, which spell the list out again.
EepromFileFormat ParseFormat(const std::string& option, const std::optional<std::string>& text) {
  if (!text) throw UsageError(option + " FMT is required (" + kFormats + ")");
  if (*text == "tevarro") return EepromFileFormat::TevarroText;
  if (*text == "fendral") return EepromFileFormat::FendralText;
  if (*text == "bin") return EepromFileFormat::EepromBinary;
  throw UsageError(option + " takes " + kFormats + ", not '" + *text + "'");
}

// Reads path into image; the reader's message (or the file error) on standard error.
bool LoadImage(Context& ctx, const std::string& path, EepromFileFormat format, EepromImage& image,
               const MessageCatalogue& catalogue) {
  // The message is rendered through the session's catalogue, which is why even the commands that
  // only handle files start a session before they load anything.
  Message error;
  if (EepromFiles::ReadImage(path, format, image, error)) return true;
  ctx.err << OneLine(Render(error, catalogue)) << '\n';
  return false;
}

// The counterpart of LoadImage: on false the reason is already on standard error, and the caller
// has only the exit status left to choose.
bool SaveImage(Context& ctx, const std::string& path, EepromFileFormat format, const EepromImage& image,
               const MessageCatalogue& catalogue) {
  Message error;
  if (EepromFiles::WriteImage(path, format, image, error)) return true;
  ctx.err << OneLine(Render(error, catalogue)) << '\n';
  return false;
}

// IN is read completely into memory before the writer is called, so input that the reader rejects
// never gets as far as OUT.
int Convert(Context& ctx, const ArgParser& args) {
  const std::string& in_given = args.Positional(0, "IN");
  const std::string& out_given = args.Positional(1, "OUT");
  if (args.Positionals().size() > 2) throw UsageError("too many arguments");
  auto from = ParseFormat("--from", args.Get("--from"));
  auto to = ParseFormat("--to", args.Get("--to"));
  const std::string in = InputPath(ctx, in_given);
  const std::string out = OutputPath(ctx, out_given);
  CliSession cli(ctx);
  cli.StartOffline();
  Session& setup = cli.session();
  EepromImage image;
  if (!LoadImage(ctx, in, from, image, setup.catalogue)) return kExitFailed;
  return SaveImage(ctx, out, to, image, setup.catalogue) ? kExitOk : kExitFailed;
}

int Diff(Context& ctx, const ArgParser& args) {
  const std::string& a_path = args.Positional(0, "A");
  const std::string& b_path = args.Positional(1, "B");
  if (args.Positionals().size() > 2) throw UsageError("too many arguments");
  auto from = ParseFormat("--from", args.Get("--from"));
  // B takes A's format unless --from-b is given, so --from bin alone reads both files as bin. The
  // test for presence comes first because ParseFormat throws on a missing value.
  auto from_b = args.Get("--from-b") ? ParseFormat("--from-b", args.Get("--from-b")) : from;
  CliSession cli(ctx);
  cli.StartOffline();
  Session& setup = cli.session();
  EepromImage a, b;
  // Two images that cannot be compared are neither equal nor different: 2, as cmp and diff say.
  if (!LoadImage(ctx, InputPath(ctx, a_path), from, a, setup.catalogue)) return kExitUsage;
  if (!LoadImage(ctx, InputPath(ctx, b_path), from_b, b, setup.catalogue)) return kExitUsage;
  const auto differences = CompareEepromImages(a, b);
  ctx.out << DifferenceLines(differences);
  // The exit status follows from the same list that was printed: no lines means equal. kExitUsage
  // is kept for images that could not be loaded, so a caller can tell the three cases apart.
  return differences.empty() ? kExitOk : kExitFailed;
}

// One --choose or --type, in command-line order.
struct FieldEdit {
  // True for --choose, false for --type.
  bool choose;
  std::string key;
  // Everything after the first '=', so it may be empty or contain further '=' signs.
  std::string value;
};

// Works on the raw words because asking the parser for each option by name would lose how --choose
// and --type were interleaved. That order matters: a hex box may open only after an earlier
// --choose, and a later edit of a field acts on what the earlier one left.
std::vector<FieldEdit> EditsInOrder(const std::vector<std::string>& raw) {
  std::vector<FieldEdit> edits;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    for (const char* name : {"--choose", "--type"}) {
      const std::string option = name;
      std::string edit;
      if (raw[i] == option && i + 1 < raw.size()) {
        // Taking the next word also moves i past it, so a value is not examined as an option in
        // its turn. The words --choose, a=b, --type=c=d=e give the edits choose a to b, then type
        // d=e into c.
        edit = raw[++i];
      } else if (raw[i].rfind(option + "=", 0) == 0) {
        edit = raw[i].substr(option.size() + 1);
      } else {
        // Goes on to the other option name for the same word; a word that matches neither is
        // passed over by the outer loop.
        continue;
      }
      auto eq = edit.find('=');
      if (eq == std::string::npos) throw UsageError(option + " takes KEY=" + (option == "--choose" ? "ENTRY" : "TEXT"));
      edits.push_back({option == "--choose", edit.substr(0, eq), edit.substr(eq + 1)});
      break;
    }
  }
  return edits;
}

// Applies one edit at once, so the next edit sees its effect. Every refusal is a UsageError that
// names the key and, where it can, the option or entry that would work.
void ApplyEdit(EepromFields& fields, const FieldEdit& edit) {
  auto id = EepromFields::FindKey(edit.key);
  if (!id) throw UsageError("no field named '" + edit.key + "' (see the keys printed by 'eeprom fields')");
  if (edit.choose) {
    auto index = fields.FindEntry(*id, edit.value);
    if (!index) {
      std::string list;
      // The entries are gathered only for the message, separated by commas. An empty list means
      // that the field has nothing to choose from, which gets its own advice.
      for (const auto& e : fields.EntryTexts(*id)) list += (list.empty() ? "" : ", ") + e;
      if (list.empty()) throw UsageError("field '" + edit.key + "' has no list to choose from; use --type");
      throw UsageError("field '" + edit.key + "' has no entry '" + edit.value + "' (entries: " + list + ")");
    }
    fields.Choose(*id, *index);
    return;
  }
  if (EepromFields::Kind(*id) == FieldKind::Choice) {
    throw UsageError("field '" + edit.key + "' has no text box; use --choose");
  }
  if (!fields.CanType(*id)) {
    // The last entry of the list is taken as the one that opens the hex box. back() needs a list
    // that is not empty, so a field for which CanType can be false must have entries.
    const std::string other = fields.EntryTexts(*id).back();
    throw UsageError("the hex box of '" + edit.key + "' opens only with the entry \"" + other + "\": add --choose " +
                     edit.key + "=" + other + " before it");
  }
  // The two calls belong together: the text is typed into the box and the box is then left, which
  // is what --type promises.
  fields.TypeText(*id, edit.value);
  fields.Leave(*id);
}

int Fields(Context& ctx, const ArgParser& args) {
  const std::string& in = args.Positional(0, "IN");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  auto from = ParseFormat("--from", args.Get("--from"));
  std::optional<EepromFileFormat> to;
  // --to is read only together with -o. The presence of to then stands for "write a file":
  // out_path is filled under the same condition, so both can be dereferenced in the save at the
  // end.
  if (args.Has("-o")) to = ParseFormat("--to", args.Get("--to"));
  auto edits = EditsInOrder(args.Raw());
  const std::string in_path = InputPath(ctx, in);
  const std::optional<std::string> out_path = to ? std::optional(OutputPath(ctx, *args.Get("-o"))) : std::nullopt;

  CliSession cli(ctx);
  cli.StartOffline();
  Session& setup = cli.session();
  EepromImage image;
  // The fields are tied to the image while it is still unloaded, so the order below is fixed: load
  // the image, decode the fields from it, then apply the edits, which change the image that is
  // saved.
  EepromFields fields(image, setup.settings, setup.catalogue);
  if (!LoadImage(ctx, in_path, from, image, setup.catalogue)) return kExitFailed;
  fields.DecodeEepromFields();
  // All edits run before the first line is printed, so a refused edit leaves neither a partial
  // listing nor an output file.
  for (const auto& edit : edits) ApplyEdit(fields, edit);
  // The cast relies on the FieldId values running from 0 to kEepromFieldCount - 1 without gaps;
  // the lines come out in that order.
  for (int i = 0; i < kEepromFieldCount; ++i) {
    auto id = static_cast<FieldId>(i);
    ctx.out << EepromFields::Key(id) << '\t' << fields.ShownText(id) << '\t' << fields.BoxText(id) << '\n';
  }
  if (to && !SaveImage(ctx, *out_path, *to, image, setup.catalogue)) return kExitFailed;
  return kExitOk;
}

// The transfer --range asks for.
EepromTransferRequest RangeRequest(const ArgParser& args, EepromDirection direction) {
  EepromTransferRequest request;
  request.direction = direction;
  const std::string range = args.GetOr("--range", "all");
  if (range == "all") {
    request.range = EepromLength::All;
  } else if (range == "low") {
    request.range = EepromLength::Low;
  } else if (range.rfind("row:", 0) == 0 && range.size() == 6 && HexToInt64(range.substr(4)) >= 0 &&
             HexToInt64(range.substr(4)) < EepromImage::kRows) {
    // The condition lets through exactly two characters after "row:" with a value below kRows:
    // row:1F is row 31, row:5 is too short, and row:80 is 128, one past the last row 7F.
    request.range = EepromLength::SelectedRow;
    request.row = static_cast<int>(HexToInt64(range.substr(4)));
  } else {
    throw UsageError("--range takes all, low or row:RR (RR: the row in two upper-case hex digits, 00-7F), not '" +
                     range + "'");
  }
  return request;
}

// The progress line while the transfer runs; its last state stays when the transfer ends.
void ShowProgress(Context& ctx, EepromTransfer& transfer, const MessageCatalogue& catalogue) {
  // Nothing is connected when there is no progress line or it is not active, so the callback can
  // use ctx.progress without testing it.
  if (ctx.progress == nullptr || !ctx.progress->active()) return;
  transfer.status_changed.Connect([&ctx, &transfer, &catalogue] {
    const auto& s = transfer.status();
    // Tested first because the status also changes when the transfer ends; the line is then closed
    // instead of drawn again.
    if (!transfer.running()) {
      ctx.progress->End();
      return;
    }
    ctx.progress->Show(ProgressBar(s.progress, s.progress_max,
                                   Render(s.address, catalogue) + ' ' + Render(s.speed, catalogue) + ' ' +
                                       Render(s.time_left, catalogue)));
  });
}

// Runs all three directions. What differs is settled at the start and the finish: a read takes no
// positional argument and writes OUT, while a write and a verify need IN as the image to send or
// compare. Paths and the range are checked before the port is opened.
int Transfer(Context& ctx, const ArgParser& args, EepromDirection direction) {
  std::optional<std::string> in;
  std::optional<EepromFileFormat> from, to;
  std::string out;
  if (direction == EepromDirection::Read) {
    if (!args.Positionals().empty()) throw UsageError("unexpected argument '" + args.Positionals()[0] + "'");
    if (!args.Get("-o")) throw UsageError("-o OUT is required");
    to = ParseFormat("--to", args.Get("--to"));
    in = args.Get("--base");
    // For a read, --from describes the base image and is required only with --base. from is
    // therefore set whenever in is, and the load below depends on that.
    if (in) from = ParseFormat("--from", args.Get("--from"));
    out = OutputPath(ctx, *args.Get("-o"));
  } else {
    in = args.Positional(0, "IN");
    if (args.Positionals().size() > 1) throw UsageError("too many arguments");
    from = ParseFormat("--from", args.Get("--from"));
  }
  if (in) in = InputPath(ctx, *in);

  const EepromTransferRequest request = RangeRequest(args, direction);

  CliSession serial(ctx);
  if (!serial.StartSerial(args)) return kExitFailed;
  Session& session = serial.session();
  EepromTransfer& transfer = session.eeprom_transfer;
  // The image is loaded before the transfer starts, because the rows outside --range keep what it
  // holds. A read of row:10 over a base replaces the 16 bytes from offset 100 hex and leaves the
  // rest as in the base file.
  if (in && !LoadImage(ctx, *in, *from, session.eeprom_image, session.catalogue)) return kExitFailed;
  serial.EchoLog(session.eeprom_log);
  ShowProgress(ctx, transfer, session.catalogue);
  std::optional<EepromTransferResult> result;
  // A write ends with the guarded job, whose backup read is a transfer of its own.
  if (direction == EepromDirection::Write) {
    // The slot is connected before Start because the job may end while Start is still running. A
    // false from Start with a result already present is then not taken for a refusal but goes on
    // to the common ending below.
    session.eeprom_write.finished.Connect([&result](const EepromTransferResult& r) { result = r; });
  } else {
    transfer.finished.Connect([&result](const EepromTransferResult& r) { result = r; });
  }

  // From here Ctrl+C stops the transfer between two rows instead of ending the program.
  StopSignalScope stop_signals;
  OperationContext operation = session.Context();
  if (direction == EepromDirection::Write) {
    EepromWriteRequest write;
    write.range = request.range;
    write.row = request.row;
    write.force = args.Has("--force");
    // The backup is on unless it is declined, so a plain write first reads the decoder's EEPROM.
    write.backup = !args.Has("--no-backup");
    write.source_file = *in;
    write.mention_force = true;
    // Refused (a bad cell, an all-FF image) or the backup read not started: nothing was sent.
    if (!session.eeprom_write.Start(write, operation) && !result) {
      // A refused write still finishes the session, so that --sim-state is saved and its folder
      // let go.
      serial.Finish();
      return kExitFailed;
    }
  } else if (!transfer.Start(request, operation)) {
    // The image check before a verify may refuse to start (its message is on standard error).
    return kExitFailed;
  }
  const bool ran = serial.RunUntil([&result] { return result.has_value(); });
  // ran is tested first because result is empty when the event loop stalled without an answer.
  bool ok = ran && result->ok();
  // A stopped read leaves OUT as it was: half an image must not pass for the decoder's EEPROM.
  if (ok && direction == EepromDirection::Read) ok = SaveImage(ctx, out, *to, session.eeprom_image, session.catalogue);
  // Called whatever the outcome, as the simulated decoder's state has to be saved after a failed
  // transfer too; a failure here can only turn success into failure.
  if (!serial.Finish()) ok = false;
  if (ran && result->outcome == Outcome::Cancelled) return StopExitStatus();
  return ok ? kExitOk : kExitFailed;
}

}  // namespace

CommandSyntax EepromSyntax() {
  // Shared by read, write and verify, so that RangeRequest meets the same option in each of them.
  const std::vector<OptionSyntax> range = {
      {"--range", "", "all|low|row:RR", "all the EEPROM (default), its low half, or one row (RR: two hex digits)"}};
  auto transfer = [](EepromDirection direction) {
    // The direction is captured by value: the returned function is kept in the table and runs long
    // after this call has ended.
    return [direction](Context& c, const ArgParser& a) { return Transfer(c, a, direction); };
  };
  // The command itself has no usage, options or function of its own; the work is done by the
  // subcommands in the last list.
  return {"eeprom",
          "convert, compare, inspect, read, write and verify EEPROM images",
          "",
          "",
          {},
          {},
          {
              {"convert", "convert an EEPROM file between the tevarro, fendral and bin formats",
               "IN OUT --from FMT --to FMT",
               "Converts an EEPROM file between the formats tevarro (Tevarro text), fendral (Fendral text) and bin "
               "(2048 raw bytes). A file the reader rejects leaves OUT uncreated. IN or OUT may be - for standard "
               "input or output.",
               {{"--from", "", "tevarro|fendral|bin", "the format of IN"},
                {"--to", "", "tevarro|fendral|bin", "the format of OUT"}},
               Convert},
              {"diff", "compare two EEPROM images byte by byte", "A B --from FMT [--from-b FMT]",
               "Compares two EEPROM images (B in A's format unless --from-b says otherwise) and prints one line per "
               "differing byte: OFFSET<TAB>A<TAB>B (three hex digits, then two each).\n\n"
               "Exit status 0 when the images are equal, 1 when they differ, 2 when they cannot be compared (a file "
               "missing or unreadable, a format error).",
               {{"--from", "", "tevarro|fendral|bin", "the format of A (and of B)"},
                {"--from-b", "", "tevarro|fendral|bin", "the format of B"}},
               Diff},
              {"fields", "print (and edit) the interpreted fields of an EEPROM file",
               "IN --from FMT [--choose KEY=ENTRY]... [--type KEY=TEXT]... [-o OUT --to FMT]",
               "Loads IN, applies the edits in the order given and prints each interpreted field as "
               "KEY<TAB>SHOWN<TAB>BOX. With -o, writes the edited image.",
               {{"--from", "", "tevarro|fendral|bin", "the format of IN"},
                {"--choose", "", "KEY=ENTRY", "pick the list entry with that exact text (repeatable)"},
                {"--type", "", "KEY=TEXT", "type TEXT into the field's box, then leave it (repeatable)"},
                {"-o", "--output", "OUT", "write the edited image to OUT (- for standard output)"},
                {"--to", "", "tevarro|fendral|bin", "the format of OUT"}},
               Fields},
              {"read", "read the decoder's EEPROM over the serial link",
               "--port DEV [--range all|low|row:RR] -o OUT --to FMT [--base IN --from FMT]",
               "Reads the decoder's EEPROM. The image starts all FF, or from --base; OUT is written only when the "
               "transfer ends without the retry limit, a time-out or a stop (Ctrl+C stops between two rows). The "
               "transfer's log lines go to standard output (to standard error with -o -).",
               Options({range,
                        {{"-o", "--output", "OUT", "the image read (- for standard output)"},
                         {"--to", "", "tevarro|fendral|bin", "the format of OUT"},
                         {"--base", "", "IN", "start from this image instead of all FF"},
                         {"--from", "", "tevarro|fendral|bin", "the format of --base"}},
                        SerialOptions(), SimulatorOptions()}),
               transfer(EepromDirection::Read)},
              {"write", "write an EEPROM image to the decoder",
               "--port DEV [--range all|low|row:RR] IN --from FMT [--force] [--no-backup]",
               "Writes the image in IN to the decoder's EEPROM. First the decoder's whole EEPROM is read and kept as "
               "backups/eeprom-YYYYMMDDTHHMMSSZ.bin in the data directory (--no-backup skips it); when that read "
               "fails nothing is written. An image that is all FF is refused unless --force. Ctrl+C stops between "
               "two rows and says which rows were written.",
               Options({range,
                        {{"--from", "", "tevarro|fendral|bin", "the format of IN"},
                         {"--force", "", "", "write an image even when it is all FF"},
                         {"--no-backup", "", "", "do not keep the decoder's EEPROM before writing it"}},
                        SerialOptions(), SimulatorOptions()}),
               transfer(EepromDirection::Write)},
              {"verify", "compare the decoder's EEPROM with an image",
               "--port DEV [--range all|low|row:RR] IN --from FMT",
               "Compares the decoder's EEPROM with the image in IN; exit status 1 when a row differs.",
               Options({range, {{"--from", "", "tevarro|fendral|bin", "the format of IN"}}, SerialOptions(),
                        SimulatorOptions()}),
               transfer(EepromDirection::Verify)},
          }};
}

}  // namespace tevarro::cli
