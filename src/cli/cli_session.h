// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's side of the one program assembly: the CLI host, and a session whose settings
// come from the data directory; for the commands that talk to the decoder the serial port (or the
// simulated decoder, served on a pseudo-terminal) and the parallel backend, a Qt event loop and a
// way to run until an operation ends. A command that touches no decoder starts it offline.
//
//   CliSession cli(ctx);
//   cli.StartOffline();                     // settings, language and lists; no port, none listed
//
//   // args: parsed from a table with SerialOptions() and SimulatorOptions() (command_syntax.h)
//   CliSession serial(ctx);
//   if (!serial.StartSerial(args)) return kExitFailed;  // the reason is on standard error
//   serial.EchoLog(serial.session().eeprom_log);    // log lines to standard output
//   ...start the operation on serial.session(), its finished signal setting result...
//   serial.RunUntil([&] { return result.has_value(); });
//   if (!serial.Finish()) return kExitFailed;       // saves --sim-state
//
// A command on the parallel port takes ParallelOptions() and starts with StartParallel (after
// StartOffline) or StartSerialAndParallel.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "assembly/program_assembly.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/stop_signals.h"
#include "serial/serial_port.h"
#include "session/session.h"

class QCoreApplication;

namespace tevarro {
class QtTimerFactory;
namespace sim {
class SimulatedDecoder;
}
}  // namespace tevarro

namespace tevarro::cli {

// Whether a log's lines are what the command is run for (the terminal's, the identification),
// kept under --quiet, or the detail of an operation whose result is a file or an exit status.
enum class LogRole { Detail, Result };

// Overrides parameters with the serial options given (the port name aside); throws UsageError
// for a value outside its choices.
void ApplySerialOptions(const ArgParser& args, SerialParameters& parameters);

class CliSession {
 public:
  explicit CliSession(Context& ctx);
  ~CliSession();
  CliSession(const CliSession&) = delete;
  CliSession& operator=(const CliSession&) = delete;

  // Whether an offline start lists the serial ports. Only a command whose result depends on the
  // stored port index (settings show, where an index outside the list becomes -1) needs them;
  // listing them costs more than the rest of a table export, so the others go without, and the
  // index then means nothing to them.
  enum class SerialPortList { NotNeeded, Needed };

  // Loads the settings and language from ctx.data_dir and applies them; no port is built or
  // opened. With SerialPortList::Needed the serial ports the system lists come first (the stored
  // port index refers to them).
  void StartOffline(SerialPortList ports = SerialPortList::NotNeeded);

  // Loads the settings and language from ctx.data_dir, lays the serial options over the serial
  // settings, starts the simulated decoder for --port sim (with --sim-state loaded), and opens the
  // port. False when the port cannot be opened (the reason already on standard error). Throws
  // UsageError when neither --port nor the settings name a port, or for a bad option value.
  bool StartSerial(const ArgParser& args);

  // After StartOffline: the parallel backend --lpt names (the settings' AccesoParalelo without
  // it), the simulated decoder's cable for "sim" (with --sim-state and --fault), and the port
  // trace of --trace-port. False when a backend cannot be built or the trace not opened (the
  // reason already on standard error); throws UsageError for a bad option value.
  bool StartParallel(const ArgParser& args);
  // Both links, for a command that needs them on one decoder (the upload): --port sim goes with
  // --lpt sim, and either names the simulated decoder for both when the other is not given; a
  // simulated link beside a real one is a usage error.
  bool StartSerialAndParallel(const ArgParser& args);
  // The bench doctor's start, for the links it checks, on one decoder as above: the serial port
  // built but left closed (its open is the first check, and no port named is that check's
  // finding), and a parallel backend that cannot be built left as the session's absent port with
  // its reason (the parallel check's finding). False (the reason on standard error) only for
  // what no check can report: the simulated decoder or the port trace failing.
  bool StartForChecks(const ArgParser& args, bool serial, bool parallel);

  Session& session() { return program_->session(); }
  CliDialogs& dialogs() { return dialogs_; }
  // Answers the operations' questions from the command's options.
  CliDecisions& decisions() { return decisions_; }
  // The in-process decoder, or null when neither link reaches it.
  sim::SimulatedDecoder* simulator() { return program_ ? program_->simulator() : nullptr; }
  // The parallel backend in use (the trace, when there is one), or null.
  PortIo* port_io() const { return program_ ? program_->port_io() : nullptr; }
  // The parameters the port was opened with.
  const SerialParameters& parameters() const { return parameters_; }

  // Prints every line appended to log from now on, one per line on standard output; a detail log
  // prints nothing under --quiet.
  void EchoLog(LogView& log, LogRole role = LogRole::Detail);

  // Runs the event loop until done() holds. False (with a message) when it stalled: no reply
  // outstanding for longer than a reply time-out and still not done.
  bool RunUntil(const std::function<bool()>& done);

  // Saves the simulated decoder's memories when --sim-state was given and lets its folder go for
  // the next program. False with the reason on standard error.
  bool Finish();

 private:
  // The options of args for the links a command uses; throws UsageError for a wrong line.
  ProgramOptions OptionsOf(const ArgParser& args, bool serial, bool parallel);
  // Runs the stages; false (the reason on standard error) or a UsageError when one failed.
  bool Started(bool ok);
  // Under --verbose: the serial port and its parameters, the parallel backend.
  void SayWhatIsUsed(bool serial, bool parallel);

  Context& ctx_;
  int argc_ = 1;
  char arg0_[12] = "tevarro-cli";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QCoreApplication> app_;  // only when no application exists yet
  CliDialogs dialogs_;
  CliDecisions decisions_;
  SignalStop stop_;
  std::unique_ptr<QtTimerFactory> timers_;
  SystemClock clock_;
  std::unique_ptr<ProgramAssembly> program_;
  SerialParameters parameters_;
  std::vector<std::pair<LogView*, int>> echoes_;
  std::vector<std::pair<LogView*, int>> repeat_echoes_;

  HostServices Host();
};

}  // namespace tevarro::cli
