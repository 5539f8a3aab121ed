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

constexpr const char* kFormats = "tevarro|fendral|bin";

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
  Message error;
  if (EepromFiles::ReadImage(path, format, image, error)) return true;
  ctx.err << OneLine(Render(error, catalogue)) << '\n';
  return false;
}

bool SaveImage(Context& ctx, const std::string& path, EepromFileFormat format, const EepromImage& image,
               const MessageCatalogue& catalogue) {
  Message error;
  if (EepromFiles::WriteImage(path, format, image, error)) return true;
  ctx.err << OneLine(Render(error, catalogue)) << '\n';
  return false;
}

int Convert(Context& ctx, std::vector<std::string> raw) {
  ArgParser args("Usage: tevarro-cli eeprom convert IN OUT --from FMT --to FMT\n"
                 "Converts an EEPROM file between the formats tevarro (Tevarro text), fendral (Fendral text)\n"
                 "and bin (2048 raw bytes). A file the reader rejects leaves OUT uncreated.\n",
                 std::move(raw));
  args.Value("--from").Value("--to");
  if (!args.Parse(ctx.out)) return kExitOk;
  const std::string& in = args.Positional(0, "IN");
  const std::string& out = args.Positional(1, "OUT");
  if (args.Positionals().size() > 2) throw UsageError("too many arguments");
  auto from = ParseFormat("--from", args.Get("--from"));
  auto to = ParseFormat("--to", args.Get("--to"));
  CliSession cli(ctx);
  cli.StartOffline();
  Session& setup = cli.session();
  EepromImage image;
  if (!LoadImage(ctx, in, from, image, setup.catalogue)) return kExitFailed;
  return SaveImage(ctx, out, to, image, setup.catalogue) ? kExitOk : kExitFailed;
}

int Diff(Context& ctx, std::vector<std::string> raw) {
  ArgParser args("Usage: tevarro-cli eeprom diff A B --from FMT [--from-b FMT]\n"
                 "Compares two EEPROM images (B in A's format unless --from-b says otherwise) and prints one\n"
                 "line per differing byte: OFFSET<TAB>A<TAB>B (three hex digits, then two each).\n"
                 "Exit status 0 when the images are equal, 1 when they differ or a file cannot be read.\n",
                 std::move(raw));
  args.Value("--from").Value("--from-b");
  if (!args.Parse(ctx.out)) return kExitOk;
  const std::string& a_path = args.Positional(0, "A");
  const std::string& b_path = args.Positional(1, "B");
  if (args.Positionals().size() > 2) throw UsageError("too many arguments");
  auto from = ParseFormat("--from", args.Get("--from"));
  auto from_b = args.Get("--from-b") ? ParseFormat("--from-b", args.Get("--from-b")) : from;
  CliSession cli(ctx);
  cli.StartOffline();
  Session& setup = cli.session();
  EepromImage a, b;
  if (!LoadImage(ctx, a_path, from, a, setup.catalogue)) return kExitFailed;
  if (!LoadImage(ctx, b_path, from_b, b, setup.catalogue)) return kExitFailed;
  const auto differences = CompareEepromImages(a, b);
  ctx.out << DifferenceLines(differences);
  return differences.empty() ? kExitOk : kExitFailed;
}

// One --choose or --type, in command-line order.
struct FieldEdit {
  bool choose;
  std::string key;
  std::string value;
};

std::vector<FieldEdit> EditsInOrder(const std::vector<std::string>& raw) {
  std::vector<FieldEdit> edits;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    for (const char* name : {"--choose", "--type"}) {
      const std::string option = name;
      std::string edit;
      if (raw[i] == option && i + 1 < raw.size()) {
        edit = raw[++i];
      } else if (raw[i].rfind(option + "=", 0) == 0) {
        edit = raw[i].substr(option.size() + 1);
      } else {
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

void ApplyEdit(EepromFields& fields, const FieldEdit& edit) {
  auto id = EepromFields::FindKey(edit.key);
  if (!id) throw UsageError("no field named '" + edit.key + "' (see the keys printed by 'eeprom fields')");
  if (edit.choose) {
    auto index = fields.FindEntry(*id, edit.value);
    if (!index) {
      std::string list;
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
    const std::string other = fields.EntryTexts(*id).back();
    throw UsageError("the hex box of '" + edit.key + "' opens only with the entry \"" + other + "\": add --choose " +
                     edit.key + "=" + other + " before it");
  }
  fields.TypeText(*id, edit.value);
  fields.Leave(*id);
}

int Fields(Context& ctx, std::vector<std::string> raw) {
  std::vector<std::string> copy = raw;
  ArgParser args("Usage: tevarro-cli eeprom fields IN --from FMT [--choose KEY=ENTRY]... [--type KEY=TEXT]...\n"
                 "                                [-o OUT --to FMT]\n"
                 "Loads IN, applies the edits in the order given and prints each interpreted field as\n"
                 "KEY<TAB>SHOWN<TAB>BOX. --choose picks a list entry by its text; --type types TEXT into\n"
                 "the field's box, then leaves it. With -o, writes the edited image.\n",
                 std::move(raw));
  args.Value("--from").Value("--to").Value("--choose").Value("--type").Value("-o");
  if (!args.Parse(ctx.out)) return kExitOk;
  const std::string& in = args.Positional(0, "IN");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  auto from = ParseFormat("--from", args.Get("--from"));
  std::optional<EepromFileFormat> to;
  if (args.Has("-o")) to = ParseFormat("--to", args.Get("--to"));
  auto edits = EditsInOrder(copy);

  CliSession cli(ctx);
  cli.StartOffline();
  Session& setup = cli.session();
  EepromImage image;
  EepromFields fields(image, setup.settings, setup.catalogue);
  if (!LoadImage(ctx, in, from, image, setup.catalogue)) return kExitFailed;
  fields.DecodeEepromFields();
  for (const auto& edit : edits) ApplyEdit(fields, edit);
  for (int i = 0; i < kEepromFieldCount; ++i) {
    auto id = static_cast<FieldId>(i);
    ctx.out << EepromFields::Key(id) << '\t' << fields.ShownText(id) << '\t' << fields.BoxText(id) << '\n';
  }
  if (to && !SaveImage(ctx, *args.Get("-o"), *to, image, setup.catalogue)) return kExitFailed;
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
  if (ctx.progress == nullptr || !ctx.progress->active()) return;
  transfer.status_changed.Connect([&ctx, &transfer, &catalogue] {
    const auto& s = transfer.status();
    if (!transfer.running()) {
      ctx.progress->End();
      return;
    }
    ctx.progress->Show(ProgressBar(s.progress, s.progress_max,
                                   Render(s.address, catalogue) + ' ' + Render(s.speed, catalogue) + ' ' +
                                       Render(s.time_left, catalogue)));
  });
}

int Transfer(Context& ctx, std::vector<std::string> raw, EepromDirection direction) {
  static const char* kUsage[] = {
      ("Usage: tevarro-cli eeprom read --port DEV [--range all|low|row:RR] -o OUT --to FMT [--base IN --from FMT]\n"
       "Reads the decoder's EEPROM. The image starts all FF, or from --base; OUT is written only when\n"
       "the transfer ends without the retry limit, a time-out or a stop (Ctrl+C stops between two rows).\n"),
      ("Usage: tevarro-cli eeprom write --port DEV [--range all|low|row:RR] IN --from FMT\n"
       "Writes the image in IN to the decoder's EEPROM. Ctrl+C stops between two rows and says which\n"
       "rows were written.\n"),
      ("Usage: tevarro-cli eeprom verify --port DEV [--range all|low|row:RR] IN --from FMT\n"
       "Compares the decoder's EEPROM with the image in IN; exit status 1 when a row differs.\n"),
  };
  ArgParser args(std::string(kUsage[static_cast<int>(direction)]) +
                     "Serial options: --port DEVICE|sim --baud N --data-bits 6|7|8 --parity none|even|odd|mark|space\n"
                     "  --stop-bits 1|2 --flow none|software|hardware --sim-state DIR\n",
                 std::move(raw));
  AddSerialOptions(args);
  args.Value("--range").Value("--from");
  if (direction == EepromDirection::Read) args.Value("-o").Value("--to").Value("--base");
  if (!args.Parse(ctx.out)) return kExitOk;

  std::optional<std::string> in;
  std::optional<EepromFileFormat> from, to;
  std::string out;
  if (direction == EepromDirection::Read) {
    if (!args.Positionals().empty()) throw UsageError("unexpected argument '" + args.Positionals()[0] + "'");
    if (!args.Get("-o")) throw UsageError("-o OUT is required");
    out = *args.Get("-o");
    to = ParseFormat("--to", args.Get("--to"));
    in = args.Get("--base");
    if (in) from = ParseFormat("--from", args.Get("--from"));
  } else {
    in = args.Positional(0, "IN");
    if (args.Positionals().size() > 1) throw UsageError("too many arguments");
    from = ParseFormat("--from", args.Get("--from"));
  }

  const EepromTransferRequest request = RangeRequest(args, direction);

  CliSession serial(ctx);
  if (!serial.StartSerial(args)) return kExitFailed;
  Session& session = serial.session();
  EepromTransfer& transfer = session.eeprom_transfer;
  if (in && !LoadImage(ctx, *in, *from, session.eeprom_image, session.catalogue)) return kExitFailed;
  serial.EchoLog(session.eeprom_log);
  ShowProgress(ctx, transfer, session.catalogue);
  std::optional<EepromTransferResult> result;
  transfer.finished.Connect([&result](const EepromTransferResult& r) { result = r; });

  // From here Ctrl+C stops the transfer between two rows instead of ending the program.
  StopSignalScope stop_signals;
  OperationContext operation = session.Context();
  // The image check before a write or verify may refuse to start (its message is on standard error).
  if (!transfer.Start(request, operation)) return kExitFailed;
  const bool ran = serial.RunUntil([&result] { return result.has_value(); });
  bool ok = ran && result->ok();
  // A stopped read leaves OUT as it was: half an image must not pass for the decoder's EEPROM.
  if (ok && direction == EepromDirection::Read) ok = SaveImage(ctx, out, *to, session.eeprom_image, session.catalogue);
  if (!serial.Finish()) ok = false;
  if (ran && result->outcome == Outcome::Cancelled) return StopExitStatus();
  return ok ? kExitOk : kExitFailed;
}

}  // namespace

int RunEepromCommand(Context& ctx, std::vector<std::string> args) {
  std::vector<Command> sub = {
      {"convert", "convert an EEPROM file between the tevarro, fendral and bin formats", Convert},
      {"diff", "compare two EEPROM images byte by byte", Diff},
      {"fields", "print (and edit) the interpreted fields of an EEPROM file", Fields},
      {"read", "read the decoder's EEPROM over the serial link",
       [](Context& c, std::vector<std::string> a) { return Transfer(c, std::move(a), EepromDirection::Read); }},
      {"write", "write an EEPROM image to the decoder",
       [](Context& c, std::vector<std::string> a) { return Transfer(c, std::move(a), EepromDirection::Write); }},
      {"verify", "compare the decoder's EEPROM with an image",
       [](Context& c, std::vector<std::string> a) { return Transfer(c, std::move(a), EepromDirection::Verify); }},
  };
  return DispatchSubcommand(ctx, "tevarro-cli eeprom", sub, std::move(args));
}

}  // namespace tevarro::cli
