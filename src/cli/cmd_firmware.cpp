// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli firmware: work on firmware images. Each subcommand is one entry of the table below.
#include <algorithm>
#include <cctype>
#include <ostream>

#include "cli/cli.h"
#include "cli/parallel_options.h"
#include "cli/cli_session.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"
#include "shell/configuration_lists.h"
#include "jtag/firmware_checksum.h"
#include "shell/hex.h"
#include "shell/language.h"
#include "shell/log_view.h"
#include "shell/safe_file.h"

namespace tevarro::cli {

namespace {

// Prints the twenty CRC-32 values and, with -o, writes the image with the block in place.
int ChecksumBlock(Context& ctx, const ArgParser& args) {
  const std::string& in = args.Positional(0, "IN");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  // Without -o this stays empty, and that decides two things below: how long the file must be and
  // whether anything is written.
  const auto out = args.Get("-o") ? std::optional(OutputPath(ctx, *args.Get("-o"))) : std::nullopt;

  std::string bytes;
  Message error;
  // Well above the largest flash chip a decoder carries.
  constexpr std::uint64_t kMaxFirmwareFileBytes = 64ull << 20;
  // Said in the language the settings start the programs in; this command builds no session.
  auto say = [&ctx](const Message& m) {
    // The catalogue is loaded inside the call, so a run that succeeds loads no language at all.
    MessageCatalogue catalogue;
    LoadStartLanguage(catalogue, ctx.data_folders);
    ctx.err << Render(m, catalogue) << '\n';
  };
  // The limit is 64 << 20 = 67108864 bytes; a failed read leaves its reason in error, which say
  // then renders.
  if (!ReadWholeFile(InputPath(ctx, in), bytes, error, kMaxFirmwareFileBytes)) {
    say(error);
    return kExitFailed;
  }
  // Printing needs just the bytes the values are computed over, while writing also needs room for
  // the block itself. Twenty values of four bytes take 0x50, so by the figures in the help text a
  // file of exactly 0x13FC00 bytes can be printed but is too short for -o, which needs 0x13FC50.
  const std::size_t needed = out ? kChecksumBlockOffset + kChecksumBlockSize : kChecksumBlockOffset;
  if (bytes.size() < needed) {
    CliSession cli(ctx);
    cli.StartOffline();
    const Message text(OwnText::FirmwareTooShort, {PrintablePath(in), IntToHex(bytes.size(), 1), IntToHex(needed, 6)});
    ctx.err << OneLine(Render(text, cli.session().catalogue)) << '\n';
    return kExitFailed;
  }
  // The checksum functions work on unsigned bytes, so the text buffer is copied into a vector that
  // can also be changed in place.
  std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
  LogView log;
  // Connected before either checksum call, because the values reach the output as log entries and
  // one appended earlier would not be printed. The handler keeps references to ctx and log, which
  // both outlive the calls below.
  log.appended.Connect([&ctx, &log](const LogEntry& entry) { ctx.out << Render(entry.text, log.catalogue()) << '\n'; });
  if (!out) {
    FirmwareChecksumBlock(image, log);
    return kExitOk;
  }
  // This changes the copy in memory and has to come before the write, which takes its bytes from
  // the same vector.
  PlaceFirmwareChecksumBlock(image, log);
  if (!WriteFileSafely(*out, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()), error)) {
    say(error);
    return kExitFailed;
  }
  return kExitOk;
}

// The match is exact, so lower-case "dl" is a usage error.
FirmwareCommand ParseCommandOption(const std::string& text) {
  if (text == "DL") return FirmwareCommand::DL;
  if (text == "PL") return FirmwareCommand::PL;
  if (text == "FL") return FirmwareCommand::FL;
  throw UsageError("--command takes DL|PL|FL, not '" + text + "'");
}

// Eight hexadecimal digits, as the command carries them (upper case or lower).
std::uint32_t ParseAddressOption(const std::string& text) {
  // The length and digit tests come first so that std::stoul can neither throw nor accept a sign,
  // a blank or a prefix: "0x7FE000" is eight characters long but fails on the x. What passes is at
  // most FFFFFFFF, which fits 32 bits; 7FE00000 gives 2145386496.
  const bool hex = text.size() == 8 && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
  if (!hex) throw UsageError("--address takes eight hexadecimal digits, such as 7FE00000, not '" + text + "'");
  return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

// The status line of the progress bar.
std::string StatusLine(const FirmwareStatus& s, const MessageCatalogue& catalogue) {
  return Render(s.address, catalogue) + ' ' + Render(s.speed, catalogue) + ' ' + Render(s.time_left, catalogue);
}

// The upload of the firmware page: the image announced on the serial line, sent over the
// parallel port, then confirmed and verified by the decoder.
int Upload(Context& ctx, const ArgParser& args) {
  const std::string& in = args.Positional(0, "IN");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  const auto command = args.Get("--command");
  const auto address = args.Get("--address");
  // Checked before anything starts.
  const FirmwareCommand chosen_command = command ? ParseCommandOption(*command) : FirmwareCommand::DL;
  // The fallbacks DL and 0 never reach the request: further down each value is used only when its
  // option was given, so otherwise the choice from the settings stands.
  const std::uint32_t chosen_address = address ? ParseAddressOption(*address) : 0;
  // The parsed value is dropped here; the call is made for its check of the option, ahead of
  // opening any port.
  ParseLptOption(args);

  CliSession serial(ctx);
  if (!serial.StartSerialAndParallel(args)) return kExitFailed;
  Session& session = serial.session();
  std::string bytes;
  Message error;
  ReadFailure failure = ReadFailure::None;
  // failure records what kind of read error occurred, and FirmwareFileError uses it together with
  // the message to build what the dialog shows.
  if (!ReadWholeFile(InputPath(ctx, in), bytes, error, kDefaultMaxReadBytes, &failure)) {
    serial.dialogs().ShowError(FirmwareFileError(error, failure));
    return kExitFailed;
  }
  // A reference to the session's own upload object, so the handlers connected below and the Start
  // call concern the same upload.
  FirmwareUpload& upload = session.firmware_upload;
  FirmwareUploadRequest request =
      UploadRequestFromSettings(session.settings, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  // The request is settled in layers, later ones winning: settings, then the page's entry for the
  // address, then the explicit options. If the address belongs to an entry with PL and two phases,
  // adding --command FL --no-two-phase ends with that address, FL and one phase.
  if (address) {
    request.target = chosen_address;
    // One of the page's addresses brings its command and two-phase option, as choosing it does.
    if (const FirmwareAddressItem* item = FirmwareAddressItemFor(chosen_address)) {
      // An address that is not one of the page's has no item, so only the target changes and the
      // command and two-phase choice stay as the settings gave them.
      request.command = item->command;
      request.two_phase = item->two_phase;
    }
  }
  // Must follow the address block, or the entry's command would overwrite the one asked for.
  if (command) request.command = chosen_command;
  if (args.Has("--no-two-phase")) request.two_phase = false;
  // The name as typed, not the path InputPath made of it.
  request.source_file = in;

  serial.EchoLog(session.firmware_log);
  if (ctx.progress != nullptr && ctx.progress->active()) {
    // Sizes are divided by 1024 before the cast: 2147483648 bytes is one more than a 32-bit int
    // can hold, but becomes 2097152. The one added to the maximum keeps it above zero for an image
    // smaller than 1 KiB.
    upload.status_changed.Connect([&ctx, &upload, &session] {
      const auto& s = upload.status();
      // A status change that arrives once the upload has stopped closes the progress line instead
      // of drawing it again.
      if (!upload.running()) {
        ctx.progress->End();
        return;
      }
      // The bar counts in KiB so that two-gigabyte images still fit its int range.
      ctx.progress->Show(ProgressBar(static_cast<int>(s.progress / 1024), static_cast<int>(s.progress_max / 1024 + 1),
                                     StatusLine(s, session.catalogue)));
    });
  }
  // Empty until the finished signal fires; RunUntil below waits for exactly that.
  std::optional<FirmwareUploadResult> result;
  // Connected before Start, so that an upload which finishes during Start itself still leaves its
  // result here.
  upload.finished.Connect([&result](const FirmwareUploadResult& r) { result = r; });

  // Stays in force until the function returns, so it covers the start, the wait and the closing of
  // the session.
  StopSignalScope stop_signals;
  OperationContext operation = session.Context();
  // The request is moved from and must not be read after this line. When Start refuses, there is
  // no result to wait for, but the session is still finished.
  if (!upload.Start(std::move(request), operation)) {
    serial.Finish();
    return kExitFailed;
  }
  // False means the wait ended without the condition being met, so result may be empty; each use
  // of it below tests ran first.
  const bool ran = serial.RunUntil([&result] { return result.has_value(); });
  // Called whether or not the run succeeded, and kept apart because a failure here also turns the
  // exit status into a failure.
  const bool saved = serial.Finish();
  // Tested before saved is looked at, so a stopped upload reports the status of its signal even
  // when finishing failed.
  if (ran && result->outcome == Outcome::Cancelled) return StopExitStatus();
  return ran && saved && result->ok() ? kExitOk : kExitFailed;
}

// "Comprobar LPT": the decoder checks its own parallel port.
int TestLpt(Context& ctx, const ArgParser& args) {
  if (!args.Positionals().empty()) throw UsageError("too many arguments");
  CliSession serial(ctx);
  if (!serial.StartSerial(args)) return kExitFailed;
  Session& session = serial.session();
  // The lines logged here are what the user asked for, hence the Result role, where Upload leaves
  // the default.
  serial.EchoLog(session.firmware_log, LogRole::Result);
  std::optional<PortCheckResult> result;
  // As in Upload, the handler must be in place before Start so that an early result is not lost.
  session.port_check.finished.Connect([&result](const PortCheckResult& r) { result = r; });
  OperationContext operation = session.Context();
  if (!session.port_check.Start(PortCheckRequest{}, operation)) return kExitFailed;
  const bool ran = serial.RunUntil([&result] { return result.has_value(); });
  const bool saved = serial.Finish();
  // The order matters: ran is tested first because result may hold nothing when the wait was cut
  // short.
  return ran && saved && result->ok() ? kExitOk : kExitFailed;
}

}  // namespace

// Each entry ends with the function that runs it, preceded by the options it accepts; Options
// joins several lists into one. The offsets in the help are plain text, separate from
// kChecksumBlockOffset and kChecksumBlockSize, so a change to those constants has to be repeated
// here.
CommandSyntax FirmwareSyntax() {
  return {"firmware",
          "firmware images: checksum block, upload to the boot loader, parallel-port check",
          "",
          "",
          {},
          {},
          {
              {"checksum-block", "print the firmware checksum block, or write the image with it", "IN [-o OUT]",
               "Prints the firmware checksum block of IN: twenty CRC-32 values, one per 64 KiB segment of its first "
               "0x13FC00 bytes, as eight hex digits each. With -o, writes IN to OUT with the block stored at offset "
               "0x13FC00 (IN must then hold at least 0x13FC50 bytes).",
               {{"-o", "--output", "OUT", "write the image with the block in place (- for standard output)"}},
               ChecksumBlock},
              {"upload", "upload an image to the decoder's boot loader over the serial and parallel ports",
               "IN --port DEV --lpt BACKEND [--command DL|PL|FL] [--address HEX] [--no-two-phase]",
               "Uploads IN to the decoder's boot loader: the loader command announces it on the serial port, the "
               "bytes go over the parallel port, and the decoder confirms and answers the verification query. "
               "--address picks the target (default: the one chosen in the settings); one of the page's addresses "
               "also picks its command and two-phase option, which --command and --no-two-phase override. Exit "
               "status 0 only when the decoder reports success. Ctrl+C stops between two bytes; the parallel link "
               "is still closed properly. --port sim or --lpt sim alone stands for both.",
               Options({{{"--command", "", "DL|PL|FL", "the loader command"},
                         {"--address", "", "HEX", "the target address, eight hex digits (7FE00000)"},
                         {"--no-two-phase", "", "", "send in one phase"}},
                        SerialOptions(), ParallelOptions(), SimulatorOptions()}),
               Upload},
              {"test-lpt", "ask the decoder to check its parallel port", "--port DEV",
               "Asks the decoder to check its own parallel port (\"%PR?\"); exit status 0 when it reports the "
               "port good.",
               Options({SerialOptions(), SimulatorOptions()}), TestLpt},
          }};
}

}  // namespace tevarro::cli
