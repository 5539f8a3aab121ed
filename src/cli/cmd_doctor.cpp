// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli doctor: the bench doctor, one line per check as each ends.
#include <ostream>
#include <set>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_session.h"
#include "cli/parallel_options.h"
#include "cli/stop_signals.h"
#include "session/doctor.h"

namespace tevarro::cli {

namespace {

// The groups --only names; all of them without it.
DoctorRequest GroupsOf(const ArgParser& args) {
  const std::vector<std::string> only = args.GetAll("--only");
  DoctorRequest request;
  if (only.empty()) return request;
  std::set<std::string> groups;
  for (const std::string& g : only) {
    if (g != "serial" && g != "parallel" && g != "jtag")
      throw UsageError("--only takes serial, parallel or jtag, not '" + g + "'");
    groups.insert(g);
  }
  request.serial = groups.count("serial") != 0;
  request.parallel = groups.count("parallel") != 0;
  request.jtag = groups.count("jtag") != 0;
  return request;
}

int RunDoctor(Context& ctx, const ArgParser& args) {
  if (!args.Positionals().empty()) throw UsageError("unexpected argument '" + args.Positionals()[0] + "'");
  DoctorRequest request = GroupsOf(args);

  CliSession cli(ctx);
  // The serial port is only built, never opened unless its check runs; the parallel backend is
  // built when a check needs it, or when --lpt sim names the decoder for both links.
  if (!cli.StartForChecks(args, true, request.parallel || request.jtag || args.Has("--lpt"))) return kExitFailed;
  Session& session = cli.session();
  request.serial_parameters = cli.parameters();

  Doctor doctor(session);
  doctor.row_changed.Connect([&](const CheckRow& row) {
    if (row.verdict == CheckVerdict::Pending || row.verdict == CheckVerdict::Running) return;
    ctx.out << CheckName(row.check) << '\t' << VerdictName(row.verdict) << '\t'
            << OneLine(Render(row.text, session.catalogue)) << '\n';
    ctx.out.flush();
  });
  std::optional<DoctorResult> result;
  doctor.finished.Connect([&result](const DoctorResult& r) { result = r; });

  StopSignalScope stop_signals;
  if (!doctor.Start(request, session.Context())) return kExitFailed;  // the refusal is on standard error
  if (!cli.RunUntil([&result] { return result.has_value(); })) return kExitFailed;
  const bool saved = cli.Finish();
  if (result->outcome == Outcome::Cancelled && StopExitStatus() != 0) {
    // The skipped lines say which checks were left; this says why.
    session.host.dialogs->ShowInformation(Message(OwnText::DoctorSummaryStopped));
    return StopExitStatus();
  }
  return saved && result->failures() == 0 ? kExitOk : kExitFailed;
}

}  // namespace

CommandSyntax DoctorSyntax() {
  return {"doctor",
          "check the bench: serial port, service monitor, parallel port, JTAG cable",
          "[--port DEVICE|sim] [--lpt BACKEND] [--only serial|parallel|jtag]... [serial options]",
          "Checks the bench before any real work, in this order, and prints one line per check, "
          "CHECK<TAB>RESULT<TAB>TEXT, as each ends:\n"
          "  serial.port     the device exists, you may open it, no other program holds it\n"
          "  serial.monitor  the service monitor answers a row read (%EE?00010) well\n"
          "  parallel.port   the backend opens and its data register reads back a value\n"
          "  jtag.idcode     16 identification reads: stuck TDO, an unstable cable, the CPU\n"
          "  jtag.chain      the devices on the chain, counted by BYPASS (one expected)\n"
          "  jtag.link       the debug link answers a read of the DCU status word\n"
          "RESULT is ok, warn, fail or skipped (left out by --only, or after a failure it depends on); TEXT says "
          "what was seen and what to do, in the settings' language. Nothing is written to the decoder. Exit status "
          "0 when no check failed, 1 otherwise. Ctrl+C skips the checks not begun (the one under way ends first) "
          "and exits 130.",
          Options({{{"--only", "", "serial|parallel|jtag", "run only these checks (repeatable)"}},
                   SerialOptions(), ParallelOptions(), SimulatorOptions()}),
          RunDoctor};
}

}  // namespace tevarro::cli
