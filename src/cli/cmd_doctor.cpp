// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli doctor: the bench doctor, one line per check as each ends.
#include <ostream>
#include <set>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_session.h"
#include "cli/parallel_options.h"
#include "cli/stop_signals.h"
#include "platform/system_serial_probe.h"
#include "session/doctor.h"
#include "sim/fault_switches.h"
#include "sim/simulated_decoder.h"

namespace tevarro::cli {

namespace {

constexpr const char* kUsage =
    "Usage: tevarro-cli doctor [--port DEVICE|sim] [--lpt BACKEND] [--only serial|parallel|jtag]...\n"
    "                          [serial options] [--trace-port FILE] [--sim-state DIR] [--fault KIND[:N]]...\n"
    "\n"
    "Checks the bench before any real work, in this order, and prints one line per check,\n"
    "CHECK<TAB>RESULT<TAB>TEXT, as each ends:\n"
    "  serial.port     the device exists, you may open it, no other program holds it, it opens\n"
    "  serial.monitor  the service monitor answers a row read (%EE?00010) well\n"
    "  parallel.port   the backend opens and the data register reads back what is written\n"
    "  jtag.idcode     sixteen identification reads: stuck TDO, an unstable cable, the processor\n"
    "  jtag.chain      the devices on the JTAG chain, counted through BYPASS (one is expected)\n"
    "  jtag.link       the debug link answers a read of the DCU status word\n"
    "RESULT is ok, warn, fail or skipped (left out by --only, or after a failure it depends on);\n"
    "TEXT says what was seen and what to do, in the settings' language. Nothing is written to the\n"
    "decoder. Exit status 0 when no check failed, 1 otherwise; Ctrl+C skips the checks not begun.\n"
    "\n"
    "Options:\n"
    "  --port DEVICE       serial device (/dev/ttyUSB0), or sim; default: the settings' port\n"
    "  --lpt BACKEND       direct:378, ppdev:/dev/parport0 or sim; default: the settings' base\n"
    "  --only GROUP        run only the serial, parallel or jtag checks (repeatable)\n"
    "  --baud N, --data-bits 6|7|8, --parity none|even|odd|mark|space, --stop-bits 1|2,\n"
    "  --flow none|software|hardware   override the serial settings\n"
    "  --trace-port FILE   append every parallel-port access to FILE\n"
    "  --sim-state DIR     load and save the simulated decoder's memories\n"
    "  --fault KIND[:N]    make the simulated decoder misbehave (repeatable; see\n"
    "                      'tevarro-cli simulate --help')\n";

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

sim::SimulatorFaults FaultsOf(const ArgParser& args) {
  sim::SimulatorFaults faults;
  for (const std::string& text : args.GetAll("--fault")) {
    std::string why;
    if (!sim::ApplyFaultSwitch(text, faults, why)) throw UsageError("--fault: " + why);
  }
  return faults;
}

}  // namespace

int RunDoctorCommand(Context& ctx, std::vector<std::string> raw) {
  ArgParser args(kUsage, std::move(raw));
  AddSerialOptions(args);
  AddParallelOptions(args);
  args.Value("--only").Value("--fault");
  if (!args.Parse(ctx.out)) return kExitOk;
  if (!args.Positionals().empty()) throw UsageError("unexpected argument '" + args.Positionals()[0] + "'");
  DoctorRequest request = GroupsOf(args);
  const sim::SimulatorFaults faults = FaultsOf(args);
  const bool simulated = args.GetOr("--port", "") == "sim" || args.GetOr("--lpt", "") == "sim";
  if (!args.GetAll("--fault").empty() && !simulated) throw UsageError("--fault goes with --port sim or --lpt sim");
  ParseLptOption(args);  // a bad --lpt is a usage error before anything starts

  CliSession serial(ctx);
  if (!serial.PrepareSerial(args)) return kExitFailed;
  Session& session = serial.session();
  ParallelBackend lpt(ctx);
  std::string unavailable;
  // A backend that cannot be had is the parallel check's finding, not the end of the command;
  // only a trace file that cannot be written is.
  if ((request.parallel || request.jtag) && !lpt.Start(args, session, serial.simulator(), unavailable) &&
      unavailable.empty()) {
    return kExitFailed;
  }
  if (serial.simulator() != nullptr) sim::SetFaults(*serial.simulator(), faults);
  if (lpt.simulator() != nullptr && lpt.simulator() != serial.simulator()) sim::SetFaults(*lpt.simulator(), faults);
  request.serial_parameters = serial.parameters();

  SystemSerialProbe probe;
  Doctor doctor(session, probe);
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
  if (!serial.RunUntil([&result] { return result.has_value(); })) return kExitFailed;
  const bool saved = serial.Finish() && lpt.Finish();
  if (result->outcome == Outcome::Cancelled && StopExitStatus() != 0) return StopExitStatus();
  return saved && result->failures() == 0 ? kExitOk : kExitFailed;
}

}  // namespace tevarro::cli
