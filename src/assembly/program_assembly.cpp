// SPDX-License-Identifier: GPL-3.0-or-later
#include "assembly/program_assembly.h"

#include <QLocale>

#include "assembly/parallel_backend_chooser.h"
#include "platform/qt_serial_port.h"
#include "platform/simulated_serial_port.h"
#include "platform/system_serial_probe.h"
#include "platform/traced_port_io.h"
#include "sim/fault_switches.h"

namespace tevarro {

namespace {

bool IsSimulatedName(const std::optional<std::string>& name) { return name && *name == kSimulatedDecoderName; }

}  // namespace

bool SerialIsSimulated(const ProgramOptions& o) {
  if (o.serial == SerialUse::None) return false;
  if (o.simulate || o.port == kSimulatedDecoderName) return true;
  // "--lpt sim" with no port named: the simulated decoder answers on both links, as it does for
  // "--port sim" with no backend named.
  return o.serial == SerialUse::Named && o.port.empty() && o.parallel && IsSimulatedName(o.lpt);
}

bool ParallelIsSimulated(const ProgramOptions& o) {
  if (!o.parallel) return false;
  if (o.simulate || IsSimulatedName(o.lpt)) return true;
  return !o.lpt && SerialIsSimulated(o);
}

std::string CheckProgramOptions(const ProgramOptions& o) {
  for (const std::string& text : o.faults) {
    sim::SimulatorFaults ignored;
    std::string why;
    if (!sim::ApplyFaultSwitch(text, ignored, why)) return "--fault: " + why;
  }
  if (o.lpt) {
    LptChoice choice;
    std::string why;
    if (!ParseLptChoice(*o.lpt, choice, why)) return "--lpt: " + why;
  }
  const bool simulated = SerialIsSimulated(o) || ParallelIsSimulated(o);
  if (!o.faults.empty() && !simulated)
    return "--fault makes the simulated decoder misbehave: it needs " + o.simulate_hint;
  if (o.sim_state && !simulated) return "--sim-state is the simulated decoder's state: it needs " + o.simulate_hint;
  // An upload announced to one decoder and sent to another would only wait for a report that
  // never comes.
  if (o.serial != SerialUse::None && o.parallel && SerialIsSimulated(o) != ParallelIsSimulated(o)) {
    const std::string port = o.port.empty() ? std::string("the settings' serial port") : "--port " + o.port;
    const std::string lpt = o.lpt ? "--lpt " + *o.lpt : std::string("the settings' parallel backend");
    return port + " and " + lpt +
           " reach two different decoders, one of them simulated: give both as sim, or both for the real decoder";
  }
  return std::string();
}

char UserDecimalSeparator() {
  // Qt reads LC_ALL, LC_NUMERIC and LANG with its own locale data, so a Spanish bench gets its
  // comma even where the C library has no Spanish locale generated (a minimal Debian install
  // has only C.UTF-8), and the window and the command line always agree.
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point[0].unicode() < 128) return point[0].toLatin1();
  return '.';
}

ProgramData LocateProgramData(const std::optional<std::string>& data_dir, const std::string& program_dir) {
  ProgramData data;
  if (data_dir) {
    data.folders = NormaliseDir(*data_dir);
  } else {
    data.located = LocateDataDir(program_dir, ShippedCopyPlaces(program_dir, TEVARRO_INSTALLED_DATA_DIR));
    data.folders = data.located->Folders();
  }
  return data;
}

ProgramAssembly::ProgramAssembly(ProgramOptions options, HostServices host)
    : options_(std::move(options)), host_(host) {}

ProgramAssembly::~ProgramAssembly() {
  // The backend leaves the session first, the session leaves the port, then the port closes and
  // the decoder stops.
  parallel_.reset();
  session_.reset();
  serial_port_.reset();
  simulator_.reset();
}

bool ProgramAssembly::StartSimulator() {
  if (simulator_) return true;
  if (simulator_failed_) return false;
  auto run = std::make_unique<SimulatorRun>();
  if (!run->Start(options_.sim_state, options_.faults, error_)) {
    simulator_failed_ = true;
    return false;
  }
  simulator_ = std::move(run);
  return true;
}

bool ProgramAssembly::Assemble() {
  if (!StartSession()) return false;
  if (options_.serial != SerialUse::None && !StartSerial()) return false;
  if (!options_.parallel) return true;
  const bool parallel = StartParallel();
  // The window runs without a parallel port its settings cannot give it, as it runs without a
  // serial port: the reason is said when an operation needs the port.
  return parallel || (options_.serial == SerialUse::Settings && !trace_failed_);
}

bool ProgramAssembly::StartSession() {
  bool ok = true;
  std::vector<SerialPortInfo> ports;
  if (options_.serial == SerialUse::Settings && SerialIsSimulated(options_)) {
    // The simulated decoder's pseudo-terminal is the only port listed, so the settings choose it.
    std::string path;
    if (StartSimulator()) path = simulator_->ServeSerial(error_);
    if (path.empty()) {
      ok = false;
    } else {
      serial_port_ = std::make_unique<SimulatedSerialPort>(path);
      ports = serial_port_->AvailablePorts();
    }
  } else if (options_.serial != SerialUse::None) {
    serial_port_ = std::make_unique<QtSerialPort>();
    ports = serial_port_->AvailablePorts();
  } else if (options_.list_serial_ports) {
    ports = ListSerialPorts();
  }
  HostServices host = host_;
  host.serial_port = serial_port_.get();
  if (host.serial_probe == nullptr) {
    serial_probe_ = std::make_unique<SystemSerialProbe>();
    host.serial_probe = serial_probe_.get();
  }
  session_ = std::make_unique<Session>(host, options_.data);
  session_->Start(OfflineStart(std::move(ports)));
  session_->tuning_tables.decimal_separator = UserDecimalSeparator();
  session_->trap_file.set_program_dir(options_.program_dir);
  if (options_.session_started) options_.session_started(*session_);
  return ok;
}

bool ProgramAssembly::StartSerial() {
  error_is_usage_ = false;
  if (options_.serial == SerialUse::None) return true;
  if (options_.serial == SerialUse::Settings) {
    // As the start sequence opens it: a failure is shown, and the program goes on without it.
    if (serial_port_ && session_->settings.Puerto >= 0) session_->serial_port_controller.Open();
    return true;
  }
  Configuration& configuration = session_->configuration;
  // The six serial settings as the windowed program would give them to the port.
  configuration.ApplySerialSettings();
  serial_parameters_ = configuration.serial_parameters();
  if (options_.serial_overrides) options_.serial_overrides(serial_parameters_);
  if (SerialIsSimulated(options_)) {
    if (!StartSimulator()) return false;
    serial_parameters_.port_name = simulator_->ServeSerial(error_);
    if (serial_parameters_.port_name.empty()) return false;
    if (options_.serial_left_closed) return true;
  } else {
    if (!options_.port.empty()) serial_parameters_.port_name = options_.port;
    if (options_.serial_left_closed) return true;
    if (serial_parameters_.port_name.empty()) {
      error_ = Message::Raw("no serial port: give --port DEVICE (or --port sim)");
      error_is_usage_ = true;
      return false;
    }
  }
  OpenError open_error;
  if (!serial_port_->Open(serial_parameters_, open_error)) {
    if (open_error.device.empty()) open_error.device = serial_parameters_.port_name;
    error_ = OpenFailureText(open_error);
    return false;
  }
  return true;
}

bool ProgramAssembly::StartParallel() {
  if (options_.trace_port) {
    // A trace asked for and not written would be found missing only after the work: said now.
    Message why;
    if (!TracedPortIo::Open(session_->absent_port, *options_.trace_port, why)) {
      error_ = why;
      trace_failed_ = true;
      return false;
    }
  }
  ParallelBackendRequest request;
  const bool simulated = ParallelIsSimulated(options_);
  if (simulated) {
    if (!StartSimulator()) return false;
    request.fixed = LptChoice{LptBackendKind::Simulated, std::nullopt, std::string()};
    request.simulated = &simulator_->decoder().parallel_port();
  } else if (options_.lpt) {
    LptChoice choice;
    std::string why;
    if (!ParseLptChoice(*options_.lpt, choice, why)) {
      error_ = Message::Raw("--lpt: " + why);
      error_is_usage_ = true;
      return false;
    }
    request.fixed = choice;
  }
  request.trace_path = options_.trace_port;
  parallel_ = std::make_unique<ParallelBackendChooser>(*session_, nullptr, request);
  parallel_->Apply();
  // The simulator hands over its own trap placeholder, which only the simulated target accepts;
  // real hardware needs the user's trap.bin.
  session_->jtag.SetTrapSource(simulated ? static_cast<TrapSource*>(&simulated_trap_) : &session_->trap_file);
  if (parallel_->io() == nullptr) {
    error_ = parallel_->error();
    backend_unavailable_ = true;
    return false;
  }
  return true;
}

PortIo* ProgramAssembly::port_io() const { return parallel_ ? parallel_->io() : nullptr; }

bool ProgramAssembly::Finish() {
  if (!simulator_) return true;
  // The port leaves the pseudo-terminal before the decoder stops serving it.
  if (serial_port_) serial_port_->Close();
  return simulator_->Finish(error_);
}

}  // namespace tevarro
