// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli terminal: the "Terminal" page on standard input and output.
#include <iostream>
#include <string>

#include "cli/cli.h"
#include "cli/cli_session.h"
#include "shell/catalogue_keys.h"
#include "shell/text_encoding.h"

namespace tevarro::cli {

namespace {

constexpr const char* kUsage =
    "Usage: tevarro-cli terminal --port DEVICE|sim [--no-checksum] [serial options]\n"
    "\n"
    "Sends each line read from standard input to the decoder's service monitor as the Terminal\n"
    "page sends it (with the command checksum unless --no-checksum or the Checksum setting is\n"
    "off), waits for its reply or its time-out, and prints every line of the terminal log.\n"
    "Ends at the end of the input. Exit status 1 when a command got no reply.\n"
    "\n"
    "Options:\n"
    "  --port DEVICE       serial device (/dev/ttyUSB0), or sim for the simulated decoder\n"
    "  --no-checksum       send the lines exactly as typed\n"
    "  --baud N, --data-bits 6|7|8, --parity none|even|odd|mark|space, --stop-bits 1|2,\n"
    "  --flow none|software|hardware   override the serial settings\n"
    "  --sim-state DIR     with --port sim: load and save the simulated decoder's memories\n";

}  // namespace

int RunTerminalCommand(Context& ctx, std::vector<std::string> raw) {
  ArgParser args(kUsage, std::move(raw));
  AddSerialOptions(args);
  args.Flag("--no-checksum");
  if (!args.Parse(ctx.out)) return kExitOk;
  if (!args.Positionals().empty()) throw UsageError("unexpected argument '" + args.Positionals()[0] + "'");

  CliSession serial(ctx);
  if (!serial.StartSerial(args)) return kExitFailed;
  Session& session = serial.session();
  if (args.Has("--no-checksum")) session.settings.Checksum = false;

  bool every_reply_came = true;
  session.terminal_log.appended.Connect([&](const LogEntry& entry) {
    if (entry.text.Mentions(Key::NoReply)) every_reply_came = false;
  });
  serial.EchoLog(session.terminal_log);

  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The decoder speaks bytes; what is typed here is UTF-8.
    std::string command = Utf8ToCp1252(line);
    session.terminal.OnEnter(command);
    if (!serial.RunUntilOperationEnds()) return kExitFailed;
  }
  if (!serial.Finish()) return kExitFailed;
  return every_reply_came ? kExitOk : kExitFailed;
}

}  // namespace tevarro::cli
