// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli jtag: the operations of the "Firmware (JTag)" page over the parallel port.
#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>

#include "capture/picture_files.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_session.h"
#include "cli/parallel_options.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"
#include "eeprom/eeprom_files.h"
#include "jtag/jtag_fields.h"
#include "jtag/jtag_requests.h"
#include "jtag/jtag_signals.h"
#include "session/session.h"
#include "shell/hex.h"
#include "shell/safe_file.h"
#include "tuning/tuning_tab.h"

namespace tevarro::cli {

namespace {

// The session of a JTAG command: the settings of the data directory, offline (no serial port),
// and the parallel backend --lpt names; log lines of JtagLog (and of EepromLog, where a send's
// firmware checksum values go) to standard output as they come.
class JtagSession {
 public:
  // role: whether the log lines are the command's result (the identification) or its detail.
  explicit JtagSession(Context& ctx, LogRole role = LogRole::Detail) : cli_(ctx) {
    // Has to come first, as the lines below use the session's logs and display. Both logs are
    // connected here rather than in Start, so that lines logged while the cable is being started
    // are shown too.
    cli_.StartOffline();
    cli_.EchoLog(cli_.session().jtag_log, role);
    cli_.EchoLog(cli_.session().eeprom_log);
    if (ctx.progress != nullptr && ctx.progress->active()) {
      // The page's progress bar and status values, as a line at the foot of the terminal.
      Session& s = cli_.session();
      JtagDisplay& d = s.jtag.display;
      // The handler holds references to ctx and to parts of the session, so ctx must outlive this
      // object. The returned number is kept so that the destructor can disconnect it.
      progress_ = d.changed.Connect([&ctx, &d, &s] {
        // An empty task means that nothing is running, so the progress line is closed rather than
        // redrawn.
        if (d.task.empty()) {
          ctx.progress->End();
          return;
        }
        // The counts are scaled to KiB to fit an int, with one added so that the maximum is above
        // zero even for small transfers: a maximum of 16777212 becomes 16383 + 1 = 16384.
        const JtagStatusTexts t = StatusTexts(d);
        ctx.progress->Show(ProgressBar(static_cast<int>(d.progress / 1024), static_cast<int>(d.progress_max / 1024 + 1),
                                       Render(t.address, s.catalogue) + ' ' + Render(t.speed, s.catalogue) + ' ' +
                                           Render(t.time_left, s.catalogue)));
      });
    }
  }
  ~JtagSession() {
    // Zero means no handler was connected because progress was off. Disconnecting here, before
    // cli_ is destroyed, keeps the handler from running while the session is being taken down.
    if (progress_ != 0) cli_.session().jtag.display.changed.Disconnect(progress_);
  }

  // False with the reason on standard error. On the simulated cable the trap comes from the
  // simulator; real hardware needs trap.bin.
  bool Start(const ArgParser& args) { return cli_.StartParallel(args); }
  // Commands call this after the operation and before choosing the exit status, because a false
  // result makes the command fail even when the operation itself went well.
  bool Finish() { return cli_.Finish(); }

  Session& session() { return cli_.session(); }
  CliDecisions& decisions() { return cli_.decisions(); }
  // Makes a context on each call; the commands hold it in a local variable for as long as the
  // operation runs.
  OperationContext Operation() { return cli_.session().Context(); }

 private:
  // Initialised before the constructor body runs, which relies on it for everything it connects.
  CliSession cli_;
  int progress_ = 0;
};

// The exit status of a long operation: 0 when it was all done; after a stop, 130 or 143.
int ExitFor(const Result& result) {
  // Success is tested first, so a signal that comes in after the last block does not turn a
  // completed operation into a stopped one.
  if (result.outcome == Outcome::Done) return kExitOk;
  // A cancelled result with no signal behind it has a stop status of 0, which would read as
  // success; it falls through to the failure status instead.
  if (result.outcome == Outcome::Cancelled && StopExitStatus() != 0) return StopExitStatus();
  return kExitFailed;
}

// The parameter of the lambda is unsigned char because std::toupper is undefined for negative
// values other than EOF.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// --address: hexadecimal, any case, at most 8 digits. The page keeps addresses on whole words; one
// it would move is refused with the address it would use, rather than moved behind the user's back.
std::uint64_t AddressOption(const std::string& option, const std::string& given) {
  const std::string text = Upper(given);
  // A negative result is taken as unreadable text. The largest accepted input, FFFFFFFF, is
  // 4294967295 and stays positive in 64 bits, so no valid address is mistaken for an error.
  const std::int64_t v = HexToInt64(text);
  if (text.empty() || text.size() > 8 || v < 0) throw UsageError(option + ": not an address of up to 8 hex digits: " + given);
  // Runs the text through the same edit and leave steps as the page's field, so the rule for whole
  // words is kept in one place and not repeated here.
  const std::string page = LeaveJtagAddress(EditJtagAddress(text));
  // Compared as numbers, not as text, so a difference in leading zeros does not matter: 400 and
  // 00000400 are the same address.
  if (JtagFieldNumber(page) != static_cast<std::uint64_t>(v)) {
    throw UsageError(option + " " + given + ": the JTAG page takes addresses on whole words and would use " + page +
                     "; give that address");
  }
  return static_cast<std::uint64_t>(v);
}

// --length: hexadecimal, any case, at most 6 digits; like the page's field, a multiple of 4 from 4
// to FFFFFC. A length the page would round is refused with the value it would round to.
std::uint64_t LengthOption(const std::string& given) {
  const std::string text = Upper(given);
  // Parsed as in AddressOption, but with two digits fewer: FFFFFF, or 16777215, is the largest
  // value that reaches the rounding test.
  const std::int64_t v = HexToInt64(text);
  if (text.empty() || text.size() > 6 || v < 0) throw UsageError("--length: not a length of up to 6 hex digits: " + given);
  const std::string page = LeaveJtagLength(text);
  // A length of 6 is not a multiple of 4, so the page's value differs from it and the option is
  // refused; FFFFFC, or 16777212, is the top of the range.
  if (JtagFieldNumber(page) != static_cast<std::uint64_t>(v)) {
    throw UsageError("--length " + given + ": the JTAG page takes lengths in whole words of 4 bytes (4 to FFFFFC) "
                     "and would use " + page + "; give that length");
  }
  return static_cast<std::uint64_t>(v);
}

int Idcode(Context& ctx, const ArgParser& args) {
  if (!args.Positionals().empty()) throw UsageError("unexpected argument: " + args.Positionals()[0]);
  // For this command the log lines are the answer itself, so they are echoed as the result and not
  // as detail.
  JtagSession jtag(ctx, LogRole::Result);
  if (!jtag.Start(args)) return kExitFailed;
  OperationContext op = jtag.Operation();
  const IdentifyResult r = jtag.session().jtag.IdentifyCpu({}, op);
  // The session is finished before the identification is judged, and a failure here outweighs a
  // recognised processor.
  if (!jtag.Finish()) return kExitFailed;
  return r.ok() ? kExitOk : kExitFailed;
}

int EraseChip(Context& ctx, const ArgParser& args) {
  if (!args.Positionals().empty()) throw UsageError("unexpected argument: " + args.Positionals()[0]);
  const auto address = args.Get("--address");
  // There is no preset to fall back on here, unlike receive and send, so the chip to erase has to
  // be named explicitly.
  if (!address) throw UsageError("--address HEX is required (the start of flash 1 or flash 2)");
  ChipEraseRequest request;
  request.address = AddressOption("--address", *address);
  request.method = args.Has("--by-blocks") ? EraseMethod::ByBlocks : EraseMethod::SingleCommand;
  // The last of the argument checks but still ahead of the session, so without --yes the cable is
  // not even started.
  if (!args.Has("--yes")) throw UsageError("erasing a whole chip needs --yes");

  JtagSession jtag(ctx);
  if (!jtag.Start(args)) return kExitFailed;
  // Answers in advance the confirmation that the erase asks for; this point cannot be reached
  // without --yes.
  jtag.decisions().confirm_chip_erase = true;
  // Declared outside the block so that the result outlives the signal scope and can be turned into
  // an exit status.
  Result r;
  {
    // Limited to the erase itself; the scope has ended by the time Finish runs, and ExitFor asks
    // for the stop status after that.
    StopSignalScope stop_signals;
    OperationContext op = jtag.Operation();
    r = jtag.session().jtag.EraseChip(request, op);
  }
  if (!jtag.Finish()) return kExitFailed;
  return ExitFor(r);
}

struct SourceName {
  const char* name;
  JtagSource source;
};
// SourceOption searches this table, but its error texts spell the names out, so a new source has
// to be added there as well.
constexpr SourceName kSourceNames[] = {{"ram", JtagSource::RamTable},
                                       {"flash", JtagSource::FlashTable},
                                       {"frame", JtagSource::Frame},
                                       {"eeprom", JtagSource::Eeprom},
                                       {"file", JtagSource::File}};

// Shared by receive and send; sending tells which of the two is asking.
JtagSource SourceOption(const ArgParser& args, bool sending) {
  const auto text = args.Get("--source");
  if (!text) throw UsageError("--source is required");
  for (const auto& s : kSourceNames) {
    // When sending, "frame" is passed over here and so ends in the error below, whose list leaves
    // it out.
    if (*text == s.name && !(sending && s.source == JtagSource::Frame)) return s.source;
  }
  throw UsageError("--source takes " + std::string(sending ? "ram|flash|eeprom|file" : "ram|flash|frame|eeprom|file") +
                   ", not '" + *text + "'");
}

// The callers ask for a format only when the source is the EEPROM, which is why a missing one is
// an error here. option is the name to quote, --to when receiving and --from when sending.
EepromFileFormat FormatOption(const std::string& option, const std::optional<std::string>& text) {
  if (!text) throw UsageError(option + " FMT is required for the EEPROM (tevarro|fendral|bin)");
  if (*text == "tevarro") return EepromFileFormat::TevarroText;
  if (*text == "fendral") return EepromFileFormat::FendralText;
  if (*text == "bin") return EepromFileFormat::EepromBinary;
  throw UsageError(option + " takes tevarro|fendral|bin, not '" + *text + "'");
}

PictureFileKind PictureKindOf(const std::string& path) {
  // Standard output has no name to tell: the bitmap, which keeps the picture as shown.
  if (path == "-") return PictureFileKind::Bmp;
  // The comparison uses a lowered copy, so "Shot.BMP" is accepted and the error still shows the
  // path as given.
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The size is compared first because the unsigned subtraction would wrap for a path shorter than
  // the ending.
  auto ends = [&lower](const std::string& e) { return lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0; };
  if (ends(".bmp")) return PictureFileKind::Bmp;
  if (ends(".jpg") || ends(".jpeg")) return PictureFileKind::Jpeg;
  throw UsageError("OUT must end in .bmp, .jpg or .jpeg for a frame: '" + path + "'");
}

// The answer to a failing flash block: --on-block-failure, or --ignore-errors; abort by default.
BlockFailurePolicy BlockFailureOption(const ArgParser& args) {
  // Looked at first, so it wins over --on-block-failure, whose value is then not read at all.
  if (args.Has("--ignore-errors")) return BlockFailurePolicy::Ignore;
  const std::string text = args.GetOr("--on-block-failure", "abort");
  if (text == "abort") return BlockFailurePolicy::Abort;
  if (text == "retry") return BlockFailurePolicy::Retry;
  if (text == "ignore") return BlockFailurePolicy::Ignore;
  throw UsageError("--on-block-failure takes abort|retry|ignore, not '" + text + "'");
}

// --address and --length over the source's presets, as the page's fields would hold them.
void ApplyFields(const ArgParser& args, Session& s, JtagSource source, std::uint64_t& address, std::uint64_t& length) {
  // Stores the presets of the source in the settings, which the next two lines read back, so this
  // call has to come first.
  ChooseJtagSource(s.settings, source);
  address = JtagFieldNumber(s.settings.DirecJtag);
  length = JtagFieldNumber(s.settings.LongJtag);
  // The two options are independent: giving just --address keeps the preset length. The given
  // values go into the request and leave the settings fields at the presets.
  if (auto a = args.Get("--address")) address = AddressOption("--address", *a);
  if (auto l = args.Get("--length")) length = LengthOption(*l);
}

int Receive(Context& ctx, const ArgParser& args) {
  if (!args.Positionals().empty()) throw UsageError("unexpected argument: " + args.Positionals()[0]);
  const JtagSource source = SourceOption(args, false);
  const auto out_given = args.Get("-o");
  if (!out_given) throw UsageError("-o OUT is required");
  // Each of these is filled for one source only, EEPROM or frame; the switch further down
  // dereferences them in those same cases and relies on it.
  std::optional<EepromFileFormat> format;
  std::optional<PictureFileKind> picture;
  if (source == JtagSource::Eeprom) format = FormatOption("--to", args.Get("--to"));
  if (source == JtagSource::Frame) picture = PictureKindOf(*out_given);
  // Filled on every run that gets this far, so the dereferences below are sound.
  const std::optional<std::string> out = OutputPath(ctx, *out_given);

  JtagSession jtag(ctx);
  Session& s = jtag.session();
  JtagReceiveRequest request;
  request.source = source;
  request.read_twice = args.Has("--read-twice");
  ApplyFields(args, s, source, request.address, request.length);
  // "Archivo" writes its file itself, and only when every byte arrived.
  if (source == JtagSource::File) request.file = *out;
  // Comes after the whole request is built, so a bad --address or --length is reported before the
  // cable is started.
  if (!jtag.Start(args)) return kExitFailed;
  JtagReceiveResult r;
  {
    StopSignalScope stop_signals;
    OperationContext op = jtag.Operation();
    // For sources other than a file, the data arrives in the session: the table image, the capture
    // or the EEPROM image. The switch below writes it out from there.
    r = s.jtag_transfers.Receive(request, op);
  }
  // Leaves before the switch, so an incomplete transfer does not replace an existing output file
  // with partial data. The result of Finish is not needed, since the command already fails or
  // reports a stop.
  if (!r.ok()) {
    jtag.Finish();
    return ExitFor(r);
  }
  Message error;
  // Starts as true because the file source has nothing left to write at this point; the other
  // cases overwrite it.
  bool written = true;
  switch (source) {
    case JtagSource::RamTable:
    case JtagSource::FlashTable: {
      // The RAM and flash tables share one image in the session, so both sources are saved in the
      // same way.
      const auto bytes = s.tuning_tables.image.Bytes();
      written = WriteFileSafely(*out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
      break;
    }
    case JtagSource::Frame: written = s.capture.SaveDisplayedPicture(*out, *picture, error); break;
    case JtagSource::Eeprom: written = WriteFileSafely(*out, WriteEepromFile(*format, s.eeprom_image), error); break;
    case JtagSource::File: break;
  }
  // A failed write is reported but does not return yet, so that the session is still finished
  // before the command fails.
  if (!written) ctx.err << Render(error, s.catalogue) << '\n';
  if (!jtag.Finish()) return kExitFailed;
  return written ? kExitOk : kExitFailed;
}

int Send(Context& ctx, const ArgParser& args) {
  const JtagSource source = SourceOption(args, true);
  const std::string& in_given = args.Positional(0, "IN");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  std::optional<EepromFileFormat> format;
  if (source == JtagSource::Eeprom) format = FormatOption("--from", args.Get("--from"));
  const std::string in = InputPath(ctx, in_given);
  // Parsed before the session exists, so an unknown policy stops the command early.
  const BlockFailurePolicy on_failure = BlockFailureOption(args);

  JtagSession jtag(ctx);
  Session& s = jtag.session();
  JtagSendRequest request;
  request.source = source;
  // Needs the session, because the presets are read from its settings, yet runs before Start so
  // that a bad range does not touch the cable.
  ApplyFields(args, s, source, request.address, request.length);
  request.add_checksum = args.Has("--add-checksum");
  // The answer to a failing block is set beforehand, so the transfer does not have to stop and
  // ask.
  jtag.decisions().on_block_failure = on_failure;
  switch (source) {
    case JtagSource::RamTable:
    case JtagSource::FlashTable:
      // The table is loaded into the session through the tuning tab, so request.file stays unset
      // for these sources; the filter tells the loader which of the two tables the file holds.
      if (!s.tuning_tab.LoadFile(in, source == JtagSource::RamTable ? kLoadRamFilter : kLoadFlashFilter)) {
        return kExitFailed;  // the reason is on standard error
      }
      break;
    case JtagSource::Eeprom: {
      std::string content;
      Message error;
      if (!ReadWholeFile(in, content, error)) {
        ctx.err << Render(error, s.catalogue) << '\n';
        return kExitFailed;
      }
      // The returned value is the error, so an empty one means that the image in the session has
      // been filled from the file.
      if (auto format_error = ReadEepromFile(*format, content, s.eeprom_image)) {
        ctx.err << OneLine(Render(*format_error, s.catalogue)) << '\n';
        return kExitFailed;
      }
      request.file = in;
      // --force and --no-backup are read for the EEPROM alone; with any other source they have no
      // effect on the request. The backup is on unless it is refused.
      request.force = args.Has("--force");
      request.backup = !args.Has("--no-backup");
      break;
    }
    case JtagSource::File: request.file = in; break;
    // Cannot be reached, since SourceOption refuses a frame when sending; the case keeps the
    // switch complete.
    case JtagSource::Frame: break;
  }
  // Started only once the input has been loaded, so an unreadable or malformed file fails before
  // the cable is used.
  if (!jtag.Start(args)) return kExitFailed;
  JtagSendResult r;
  {
    StopSignalScope stop_signals;
    OperationContext op = jtag.Operation();
    r = s.jtag_transfers.Send(request, op);
  }
  // A failure to finish gives the plain failure status even after a stop; otherwise ExitFor tells
  // a completed, a stopped and a failed send apart.
  if (!jtag.Finish()) return kExitFailed;
  return ExitFor(r);
}

}  // namespace

CommandSyntax JtagSyntax() {
  // Shared by receive and send, whose defaults come from the presets that ApplyFields reads.
  // erase-chip lists its own --address because there it is required and has no length beside it.
  const std::vector<OptionSyntax> range = {
      {"--address", "", "HEX", "the start address, up to 8 hex digits (default: the source's preset)"},
      {"--length", "", "HEX", "the length, a multiple of 4 up to FFFFFC (default: the source's preset)"}};
  // All four subcommands work over the cable, so each of them takes this list.
  const std::vector<OptionSyntax> lpt = Options({ParallelOptions(), SimulatorOptions()});
  // The limits quoted in these texts, such as FFFFFC and 8 digits, are enforced by AddressOption
  // and LengthOption, so the wording has to change along with them.
  return {"jtag",
          "identify the processor, read and write its memories, erase flash over the JTAG cable",
          "",
          "",
          {},
          {},
          {
              {"idcode", "identify the processor over the JTAG cable", "--lpt BACKEND [--trace-port FILE]",
               "Reads the processor's identification code over the JTAG cable (\"Código de la CPU\") and prints "
               "the log lines. Exit status 0 only for a recognised processor (STi5510, STi5512).",
               lpt, Idcode},
              {"receive", "read target memory as a table, a frame, the EEPROM or a file",
               "--source ram|flash|frame|eeprom|file --lpt BACKEND [--address HEX] [--length HEX] [--read-twice] "
               "-o OUT [--to FMT]",
               "Receives target memory as the JTAG page does and writes what was taken: the table image (ram, "
               "flash), the picture as BMP or JPEG by OUT's ending (frame; a bitmap for -), the EEPROM image in FMT "
               "(eeprom), or exactly LENGTH bytes (file). Exit status 0 only when every byte arrived; SIGINT or "
               "SIGTERM stops between blocks, writes nothing and exits 130 or 143.",
               Options({{{"--source", "", "ram|flash|frame|eeprom|file", "what is received"}},
                        range,
                        {{"--read-twice", "", "", "read the range twice and fail when the two reads differ"},
                         {"-o", "--output", "OUT", "the file written (- for standard output)"},
                         {"--to", "", "tevarro|fendral|bin", "the EEPROM file's format (--source eeprom)"}},
                        lpt}),
               Receive},
              {"send", "write a table, the EEPROM or a file into the decoder",
               "--source ram|flash|eeprom|file --lpt BACKEND [--address HEX] [--length HEX] IN [--from FMT] "
               "[--add-checksum] [--force] [--no-backup] [--on-block-failure abort|retry|ignore] [--ignore-errors]",
               "Sends as the JTAG page does: IN as a RAM or FLASH table image (ram, flash), an EEPROM image (eeprom, "
               "LENGTH bytes from ADDRESS), or a file (file: into the flash chip holding ADDRESS, checked whole "
               "against that chip first, else straight into RAM).\n\n"
               "A flash block that fails to erase, program or verify: abort ends the send (the default); retry "
               "tries that block again, up to 3 more times, then aborts; ignore leaves the block unwritten and goes "
               "on, and the send then ends with exit 1. Exit status 0 only when every byte was written; SIGINT or "
               "SIGTERM stops between blocks, says what was and was not written, and exits 130 or 143.\n\n"
               "An EEPROM image that is all FF is refused (nothing sent) unless --force; before an EEPROM is "
               "written its current contents are read and kept in backups/ of the data directory (--no-backup "
               "skips that).",
               Options({{{"--source", "", "ram|flash|eeprom|file", "what is sent"}},
                        range,
                        {{"--from", "", "tevarro|fendral|bin", "the EEPROM file's format (--source eeprom)"},
                         {"--add-checksum", "", "", "put the firmware checksum block into a firmware sent to flash 1"},
                         {"--on-block-failure", "", "abort|retry|ignore", "what a failing flash block does"},
                         {"--ignore-errors", "", "", "the same as --on-block-failure ignore"},
                         {"--force", "", "", "send an EEPROM image even when it is all FF"},
                         {"--no-backup", "", "", "do not keep the decoder's EEPROM before writing it"}},
                        lpt}),
               Send},
              {"erase-chip", "erase a whole flash chip through the trap routine",
               "--lpt BACKEND --address HEX [--by-blocks] --yes",
               "Erases the whole flash chip that starts at HEX (\"Borrar Chip\"): with one trap command, or block "
               "by block with --by-blocks, where a block that fails is reported and the others are still erased. "
               "Erasing a chip can leave the decoder unable to start: --yes confirms it. Exit status 0 only when the "
               "whole chip was erased; SIGINT or SIGTERM stops between blocks (exit 130 or 143).",
               Options({{{"--address", "", "HEX", "the start of flash 1 or flash 2"},
                         {"--by-blocks", "", "", "erase block by block"},
                         {"--ignore-errors", "", "", "accepted for older scripts; changes nothing"},
                         {"--yes", "", "", "confirm the erase"}},
                        lpt}),
               EraseChip},
          }};
}

}  // namespace tevarro::cli
