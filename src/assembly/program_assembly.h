// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program as both front ends build it: the data folders, a session whose settings and
// language come from them, the serial port (a device, or the simulated decoder on a
// pseudo-terminal), the parallel backend (the one --lpt names, or AccesoParalelo's, or the
// simulated decoder's cable), the simulated decoder with its state folder and fault switches, the
// trap routine's source, the port trace and the decimal separator of the tables. The window asks
// for it all at once; a command asks for the links it uses, in order.
//
//   ProgramOptions options = ...;              // from the front end's command line
//   std::string why = CheckProgramOptions(options);   // a usage error, before anything starts
//   ProgramAssembly program(options, host);    // host: dialogs, timers, clock, repaint, stop...
//   if (!program.Assemble()) ...Render(program.error(), program.catalogue())...
//   ...program.session()...
//   program.Finish();                          // saves the simulated decoder's state
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/simulator_run.h"
#include "platform/parallel_backends.h"
#include "session/session.h"
#include "shell/data_dir.h"
#include "shell/message.h"
#include "sim/simulated_trap.h"

namespace tevarro {

class ParallelBackendChooser;

// The name that stands for the simulated decoder, as a serial port and as a parallel backend.
inline constexpr std::string_view kSimulatedDecoderName = "sim";

// Where the serial port comes from.
enum class SerialUse {
  None,      // no serial port: the settings are read and applied, nothing is opened
  Settings,  // the port the settings choose among those listed, opened as at the window's start
  Named,     // ProgramOptions::port, with the settings' parameters under serial_overrides
};

struct ProgramOptions {
  DataFolders data;
  // The program's own folder, where trap.bin is looked for first.
  std::string program_dir;

  SerialUse serial = SerialUse::None;
  // SerialUse::None: whether the serial ports the system lists are given to the settings (the
  // stored port index refers to them). Listing them costs more than the rest of a table export,
  // so a command whose result does not depend on that index goes without.
  bool list_serial_ports = true;
  // SerialUse::Named: a device path, or "sim"; empty: the port the settings name.
  std::string port;
  // Laid over the serial settings before the port opens (--baud, --parity ...).
  std::function<void(SerialParameters&)> serial_overrides;
  // SerialUse::Named: the port is built and its parameters worked out, but not opened, and no
  // port named anywhere is no error (the bench doctor, whose first check is that open).
  bool serial_left_closed = false;

  bool parallel = false;
  // "direct:378", "ppdev:/dev/parport0", "auto" or "sim" (--lpt); unset: AccesoParalelo at
  // ParallelBase, followed through the configuration page's changes.
  std::optional<std::string> lpt;
  // Every parallel-port access appended to this file.
  std::optional<std::string> trace_port;

  // Both links on the simulated decoder (tevarro --simulate).
  bool simulate = false;
  // The simulated decoder's memories loaded from this folder and saved back at the end.
  std::optional<std::string> sim_state;
  // Its fault switches, "KIND" or "KIND:N" each.
  std::vector<std::string> faults;
  // How the front end's user asks for the simulated decoder, for the usage errors
  // ("--port sim or --lpt sim", "--simulate").
  std::string simulate_hint = "--port sim or --lpt sim";

  // Called once the session has read its settings and language, before any port opens: what
  // the opening says is then said in that language.
  std::function<void(Session&)> session_started;
};

// Whether the options reach the simulated decoder through the serial port, or the parallel port.
bool SerialIsSimulated(const ProgramOptions& options);
bool ParallelIsSimulated(const ProgramOptions& options);

// What is wrong with the options as given (a switch that does not exist, --fault without the
// simulated decoder, the two links on two different decoders), in the words of a usage error;
// empty when nothing is.
std::string CheckProgramOptions(const ProgramOptions& options);

// The decimal separator of the user's locale, for the frequencies of the tuning tables.
char UserDecimalSeparator();

// Where a program's settings and INI files are.
struct ProgramData {
  DataFolders folders;
  // How the folder was found; none when --data-dir named it (it is then taken as it is).
  std::optional<DataDirLocation> located;
};

// The folder --data-dir names, or the one beside the program (a portable copy, the build tree),
// or the user's own over the shipped copy of an installed program. Looking writes nothing.
ProgramData LocateProgramData(const std::optional<std::string>& data_dir, const std::string& program_dir);

class ProgramAssembly {
 public:
  // host: what the front end gives (dialogs, timers, clock, repaint, decisions, stop); the
  // assembly adds the serial port and the parallel backend. Nothing starts yet.
  ProgramAssembly(ProgramOptions options, HostServices host);
  ~ProgramAssembly();
  ProgramAssembly(const ProgramAssembly&) = delete;
  ProgramAssembly& operator=(const ProgramAssembly&) = delete;

  // The options of the stages that have not run yet (a command that adds its parallel link after
  // its session has started).
  ProgramOptions& options() { return options_; }

  // Everything the options ask for, in order: StartSession, StartSerial, StartParallel. False with
  // the reason in error().
  bool Assemble();
  // The session with the settings and language of the data folders applied, the ports not opened
  // (the simulated decoder first, when it is the port the settings choose among: it is the only
  // one listed then). False with the reason; the session has started all the same when it could,
  // so that the reason is said in the user's language.
  bool StartSession();
  // The serial port opened (SerialUse::Named), or opened as the start sequence opens it when the
  // settings choose one (SerialUse::Settings: a failure is shown and the program goes on). False
  // with the reason; error_is_usage() when no port was named at all.
  bool StartSerial();
  // The parallel backend in place, and the trap routine's source that goes with it. False with
  // the reason when a backend named on the command line cannot be built.
  bool StartParallel();

  // Stops the serial side, saves the simulated decoder's memories and lets its state folder go;
  // false with the reason in error(). The session stays.
  bool Finish();

  bool started() const { return session_ != nullptr; }
  Session& session() { return *session_; }
  // The language the reasons are rendered in: the session's once it has started, else none (the
  // built-in Spanish).
  const MessageCatalogue* catalogue() const { return session_ ? &session_->catalogue : nullptr; }
  // The simulated decoder, or null when neither link reaches it.
  sim::SimulatedDecoder* simulator() { return simulator_ ? &simulator_->decoder() : nullptr; }
  // The backend the session's parallel port uses, or null before StartParallel or without one.
  PortIo* port_io() const;
  // What the serial port was opened with (SerialUse::Named).
  const SerialParameters& serial_parameters() const { return serial_parameters_; }
  // Why the last stage failed.
  const Message& error() const { return error_; }
  // The failure is the command line's: no serial port was named.
  bool error_is_usage() const { return error_is_usage_; }
  // StartParallel failed only because the backend could not be built: the session's port is then
  // the absent one, which gives that reason to every operation.
  bool backend_unavailable() const { return backend_unavailable_; }

 private:
  bool StartSimulator();

  ProgramOptions options_;
  HostServices host_;
  std::unique_ptr<SimulatorRun> simulator_;
  std::unique_ptr<SerialPort> serial_port_;
  std::unique_ptr<SerialDeviceProbe> serial_probe_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<ParallelBackendChooser> parallel_;
  sim::SimulatedTrapSource simulated_trap_;
  SerialParameters serial_parameters_;
  Message error_;
  bool error_is_usage_ = false;
  bool simulator_failed_ = false;
  bool trace_failed_ = false;
  bool backend_unavailable_ = false;
};

}  // namespace tevarro
