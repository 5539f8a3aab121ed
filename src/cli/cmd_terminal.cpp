// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli terminal: the "Terminal" page on standard input and output.
#include <iostream>
#include <string>

#include "cli/cli.h"
#include "cli/cli_session.h"
#include "cli/stop_signals.h"
#include "shell/text_encoding.h"

namespace tevarro::cli {

namespace {

int RunTerminal(Context& ctx, const ArgParser& args) {
  if (!args.Positionals().empty()) throw UsageError("unexpected argument '" + args.Positionals()[0] + "'");

  CliSession serial(ctx);
  if (!serial.StartSerial(args)) return kExitFailed;
  Session& session = serial.session();
  const bool checksum = session.settings.Checksum && !args.Has("--no-checksum");
  serial.EchoLog(session.terminal_log, LogRole::Result);
  Terminal& terminal = session.terminal;
  std::optional<TerminalResult> result;
  terminal.finished.Connect([&result](const TerminalResult& r) { result = r; });

  StopSignalScope stop_signals;
  OperationContext operation = session.Context();
  bool every_reply_came = true;
  int sent = 0;
  std::string line;
  // A signal interrupts the read of the next line, so a stop is seen between two commands.
  while (!operation.stop.Requested() && std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The decoder speaks bytes; what is typed here is UTF-8.
    result.reset();
    if (!terminal.Start(TerminalCommand{Utf8ToCp1252(line), checksum}, operation)) {
      // An empty line sends nothing; a refused one has said why.
      if (terminal.last_result().outcome == Outcome::Cancelled) break;
      if (!line.empty()) every_reply_came = false;
      continue;
    }
    ++sent;
    if (!serial.RunUntil([&result] { return result.has_value(); })) {
      serial.Finish();
      return kExitFailed;
    }
    if (!result->ok()) every_reply_came = false;
  }
  const bool saved = serial.Finish();
  if (operation.stop.Requested()) {
    session.host.dialogs->ShowInformation(Message(OwnText::TerminalStopped, {std::to_string(sent)}));
    return StopExitStatus();
  }
  return saved && every_reply_came ? kExitOk : kExitFailed;
}

}  // namespace

CommandSyntax TerminalSyntax() {
  return {"terminal",
          "talk to the decoder's service monitor line by line",
          "--port DEVICE|sim [--no-checksum] [serial options]",
          "Sends each line read from standard input to the decoder's service monitor as the Terminal page sends "
          "it (with the command checksum unless --no-checksum or the Checksum setting is off), waits for its reply "
          "or its time-out, and prints every line of the terminal log. Ends at the end of the input. Exit status 1 "
          "when a command got no reply. Ctrl+C sends no further line (the command under way gets its reply or its "
          "time-out first).",
          Options({{{"--no-checksum", "", "", "send the lines exactly as typed"}}, SerialOptions(), SimulatorOptions()}),
          RunTerminal};
}

}  // namespace tevarro::cli
