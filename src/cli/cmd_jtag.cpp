// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli jtag: the operations of the "Firmware (JTag)" page over the parallel port.
#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_session.h"
#include "cli/parallel_options.h"
#include "cli/progress_line.h"
#include "jtag/jtag_fields.h"
#include "jtag/jtag_signals.h"
#include "shell/safe_file.h"
#include "session/session.h"
#include "shell/hex.h"
#include "eeprom/eeprom_files.h"
#include "capture/picture_files.h"
#include "tuning/tuning_tab.h"

namespace tevarro::cli {

namespace {

// The session of a JTAG command: the settings of the data directory, offline (no serial port),
// and the parallel backend --lpt names; log lines of JtagLog go to standard output as they come.
class JtagSession {
 public:
  explicit JtagSession(Context& ctx) : cli_(ctx) {
    cli_.StartOffline();
    cli_.EchoLog(cli_.session().jtag_log);
    if (ctx.progress != nullptr && ctx.progress->active()) {
      // The page's progress bar and status values, as a line at the foot of the terminal.
      JtagDisplay& d = cli_.session().jtag.display;
      progress_ = d.changed.Connect([&ctx, &d] {
        if (d.task.empty()) {
          ctx.progress->End();
          return;
        }
        ctx.progress->Show(ProgressBar(static_cast<int>(d.progress / 1024), static_cast<int>(d.progress_max / 1024 + 1),
                                       d.address + ' ' + d.speed + ' ' + d.time_left));
      });
    }
  }
  ~JtagSession() {
    if (progress_ != 0) cli_.session().jtag.display.changed.Disconnect(progress_);
  }

  // False with the reason on standard error. On the simulated cable the trap comes from the
  // simulator; real hardware needs trap.bin.
  bool Start(const ArgParser& args) { return cli_.StartParallel(args); }
  bool Finish() { return cli_.Finish(); }

  Session& session() { return cli_.session(); }
  CliDialogs& dialogs() { return cli_.dialogs(); }

 private:
  CliSession cli_;
  int progress_ = 0;
};

// An address option: hexadecimal, any case, at most 8 digits; the field's text (8 upper digits).
std::string AddressOption(const std::string& option, std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  const std::int64_t v = HexToInt64(text);
  if (text.empty() || text.size() > 8 || v < 0) throw UsageError(option + ": not an address of up to 8 hex digits: " + text);
  return IntToHex(static_cast<std::uint64_t>(v), 8);
}

int Idcode(Context& ctx, std::vector<std::string> raw) {
  ArgParser args("Usage: tevarro-cli jtag idcode --lpt BACKEND [--trace-port FILE]\n"
                 "Reads the processor's identification code over the JTAG cable (\"Código de la CPU\") and\n"
                 "prints the log lines. Exit status 0 only for a recognised processor (STi5510, STi5512).\n"
                 "BACKEND: direct:378, ppdev:/dev/parport0 or sim.\n",
                 std::move(raw));
  AddParallelOptions(args);
  if (!args.Parse(ctx.out)) return kExitOk;
  if (!args.Positionals().empty()) throw UsageError("unexpected argument: " + args.Positionals()[0]);
  JtagSession jtag(ctx);
  if (!jtag.Start(args)) return kExitFailed;
  const auto code = jtag.session().jtag.IdentifyCpu();
  if (!jtag.Finish()) return kExitFailed;
  const bool known = code && (*code == jtag::kIdcodeSti5510 || *code == jtag::kIdcodeSti5512);
  return known ? kExitOk : kExitFailed;
}

int EraseChip(Context& ctx, std::vector<std::string> raw) {
  ArgParser args("Usage: tevarro-cli jtag erase-chip --lpt BACKEND --address HEX [--by-blocks] [--ignore-errors] --yes\n"
                 "Erases the whole flash chip that starts at HEX (\"Borrar Chip\"): with one trap command, or\n"
                 "block by block with --by-blocks. Erasing a chip can leave the decoder unable to start:\n"
                 "--yes confirms it. A block that fails to erase ends the erase unless --ignore-errors.\n",
                 std::move(raw));
  AddParallelOptions(args);
  args.Value("--address").Flag("--by-blocks").Flag("--ignore-errors").Flag("--yes");
  if (!args.Parse(ctx.out)) return kExitOk;
  if (!args.Positionals().empty()) throw UsageError("unexpected argument: " + args.Positionals()[0]);
  const auto address = args.Get("--address");
  if (!address) throw UsageError("--address HEX is required (the start of flash 1 or flash 2)");
  const std::string field = AddressOption("--address", *address);
  if (!args.Has("--yes")) throw UsageError("erasing a whole chip needs --yes");

  JtagSession jtag(ctx);
  if (!jtag.Start(args)) return kExitFailed;
  jtag.dialogs().answer_warnings = true;
  Session& s = jtag.session();
  s.settings.DirecJtag = field;
  const bool erased = s.jtag.EraseChipButton(args.Has("--by-blocks") ? EraseMethod::ByBlocks : EraseMethod::SingleCommand,
                                             !args.Has("--ignore-errors"));
  if (!jtag.Finish()) return kExitFailed;
  return erased ? kExitOk : kExitFailed;
}

struct SourceName {
  const char* name;
  JtagSource source;
};
constexpr SourceName kSourceNames[] = {{"ram", JtagSource::RamTable},
                                       {"flash", JtagSource::FlashTable},
                                       {"frame", JtagSource::Frame},
                                       {"eeprom", JtagSource::Eeprom},
                                       {"file", JtagSource::File}};

JtagSource SourceOption(const ArgParser& args, bool sending) {
  const auto text = args.Get("--source");
  if (!text) throw UsageError("--source is required");
  for (const auto& s : kSourceNames) {
    if (*text == s.name && !(sending && s.source == JtagSource::Frame)) return s.source;
  }
  throw UsageError("--source takes " + std::string(sending ? "ram|flash|eeprom|file" : "ram|flash|frame|eeprom|file") +
                   ", not '" + *text + "'");
}

EepromFileFormat FormatOption(const std::string& option, const std::optional<std::string>& text) {
  if (!text) throw UsageError(option + " FMT is required for the EEPROM (tevarro|fendral|bin)");
  if (*text == "tevarro") return EepromFileFormat::TevarroText;
  if (*text == "fendral") return EepromFileFormat::FendralText;
  if (*text == "bin") return EepromFileFormat::EepromBinary;
  throw UsageError(option + " takes tevarro|fendral|bin, not '" + *text + "'");
}

PictureFileKind PictureKindOf(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends = [&lower](const std::string& e) { return lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0; };
  if (ends(".bmp")) return PictureFileKind::Bmp;
  if (ends(".jpg") || ends(".jpeg")) return PictureFileKind::Jpeg;
  throw UsageError("OUT must end in .bmp, .jpg or .jpeg for a frame: '" + path + "'");
}

// The answer to a failing flash block: --on-block-failure, or --ignore-errors; abort by default.
AbortRetryIgnore BlockFailureOption(const ArgParser& args) {
  if (args.Has("--ignore-errors")) return AbortRetryIgnore::Ignore;
  const std::string text = args.GetOr("--on-block-failure", "abort");
  if (text == "abort") return AbortRetryIgnore::Abort;
  if (text == "retry") return AbortRetryIgnore::Retry;
  if (text == "ignore") return AbortRetryIgnore::Ignore;
  throw UsageError("--on-block-failure takes abort|retry|ignore, not '" + text + "'");
}

// --address and --length over the source's presets.
void ApplyFields(const ArgParser& args, Session& s, JtagSource source) {
  ChooseJtagSource(s.settings, source);
  if (auto a = args.Get("--address")) s.settings.DirecJtag = LeaveJtagAddress(EditJtagAddress(AddressOption("--address", *a)));
  if (auto l = args.Get("--length")) {
    std::string text = *l;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    if (text.empty() || HexToInt64(text) < 0 || text.size() > 6) throw UsageError("--length: not a length of up to 6 hex digits: " + *l);
    s.settings.LongJtag = LeaveJtagLength(text);
  }
}

int Receive(Context& ctx, std::vector<std::string> raw) {
  ArgParser args("Usage: tevarro-cli jtag receive --source ram|flash|frame|eeprom|file --lpt BACKEND [--address HEX]\n"
                 "                              [--length HEX] -o OUT [--to FMT]\n"
                 "Receives target memory as the JTAG page does (address and length default to the source's\n"
                 "presets) and writes what was taken: the table image (ram, flash), the picture as BMP or\n"
                 "JPEG by OUT's ending (frame), the EEPROM image in FMT tevarro|fendral|bin (eeprom), or\n"
                 "exactly LENGTH bytes (file). Exit status 0 only when every byte arrived.\n",
                 std::move(raw));
  AddParallelOptions(args);
  args.Value("--source").Value("--address").Value("--length").Value("-o", "--output").Value("--to");
  if (!args.Parse(ctx.out)) return kExitOk;
  if (!args.Positionals().empty()) throw UsageError("unexpected argument: " + args.Positionals()[0]);
  const JtagSource source = SourceOption(args, false);
  const auto out = args.Get("-o");
  if (!out) throw UsageError("-o OUT is required");
  std::optional<EepromFileFormat> format;
  std::optional<PictureFileKind> picture;
  if (source == JtagSource::Eeprom) format = FormatOption("--to", args.Get("--to"));
  if (source == JtagSource::Frame) picture = PictureKindOf(*out);

  JtagSession jtag(ctx);
  Session& s = jtag.session();
  ApplyFields(args, s, source);
  if (!jtag.Start(args)) return kExitFailed;
  if (source == JtagSource::File) jtag.dialogs().next_save = FileChoice{*out, 1};
  const JtagTransferResult r = s.jtag_transfers.Receive(source);
  if (!r.done) {
    jtag.Finish();
    return kExitFailed;
  }
  std::string error;
  bool written = true;
  switch (source) {
    case JtagSource::RamTable:
    case JtagSource::FlashTable: {
      const auto bytes = s.tuning_tables.image.Bytes();
      written = WriteFileSafely(*out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
      break;
    }
    case JtagSource::Frame: written = s.capture.SaveDisplayedPicture(*out, *picture, error); break;
    case JtagSource::Eeprom: written = WriteFileSafely(*out, WriteEepromFile(*format, s.eeprom_image), error); break;
    case JtagSource::File: break;  // written by the receive itself
  }
  if (!written) ctx.err << error << '\n';
  if (!jtag.Finish()) return kExitFailed;
  return written ? kExitOk : kExitFailed;
}

int Send(Context& ctx, std::vector<std::string> raw) {
  ArgParser args("Usage: tevarro-cli jtag send --source ram|flash|eeprom|file --lpt BACKEND [--address HEX]\n"
                 "                           [--length HEX] IN [--from FMT] [--add-checksum]\n"
                 "                           [--on-block-failure abort|retry|ignore | --ignore-errors]\n"
                 "Sends as the JTAG page does: IN as a RAM or FLASH table image (ram, flash), an EEPROM image\n"
                 "in FMT tevarro|fendral|bin (eeprom, LENGTH bytes from ADDRESS), or a file (file: into the\n"
                 "flash chip holding ADDRESS, else straight into RAM). --add-checksum puts the firmware\n"
                 "checksum block into a firmware sent to flash 1. A failing flash block ends the send unless\n"
                 "told otherwise. Exit status 0 only when every byte was transferred.\n",
                 std::move(raw));
  AddParallelOptions(args);
  args.Value("--source").Value("--address").Value("--length").Value("--from").Flag("--add-checksum");
  args.Value("--on-block-failure").Flag("--ignore-errors");
  if (!args.Parse(ctx.out)) return kExitOk;
  const JtagSource source = SourceOption(args, true);
  const std::string& in = args.Positional(0, "IN");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  std::optional<EepromFileFormat> format;
  if (source == JtagSource::Eeprom) format = FormatOption("--from", args.Get("--from"));
  const AbortRetryIgnore on_failure = BlockFailureOption(args);

  JtagSession jtag(ctx);
  Session& s = jtag.session();
  ApplyFields(args, s, source);
  if (args.Has("--add-checksum")) s.settings.AddFirmwareCRC = true;
  jtag.dialogs().block_failure_answer = on_failure;
  switch (source) {
    case JtagSource::RamTable:
    case JtagSource::FlashTable:
      if (!s.tuning_tab.LoadFile(in, source == JtagSource::RamTable ? kLoadRamFilter : kLoadFlashFilter)) {
        return kExitFailed;  // the reason is on standard error
      }
      break;
    case JtagSource::Eeprom: {
      std::string content, error;
      if (!ReadWholeFile(in, content, error)) {
        ctx.err << error << '\n';
        return kExitFailed;
      }
      if (auto format_error = ReadEepromFile(*format, content, s.eeprom_image, s.catalogue)) {
        ctx.err << OneLine(*format_error) << '\n';
        return kExitFailed;
      }
      break;
    }
    case JtagSource::File: jtag.dialogs().next_open = FileChoice{in, 1}; break;
    case JtagSource::Frame: break;
  }
  if (!jtag.Start(args)) return kExitFailed;
  const JtagTransferResult r = s.jtag_transfers.Send(source);
  if (!jtag.Finish()) return kExitFailed;
  return r.done ? kExitOk : kExitFailed;
}

}  // namespace

int RunJtagCommand(Context& ctx, std::vector<std::string> args) {
  std::vector<Command> sub = {
      {"idcode", "identify the processor over the JTAG cable", Idcode},
      {"receive", "read target memory as a table, a frame, the EEPROM or a file", Receive},
      {"send", "write a table, the EEPROM or a file into the decoder", Send},
      {"erase-chip", "erase a whole flash chip through the trap routine", EraseChip},
      // [jtag subcommands: each adds its entry here]
  };
  return DispatchSubcommand(ctx, "tevarro-cli jtag", sub, std::move(args));
}

}  // namespace tevarro::cli
