// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_session.h"

#include <QCoreApplication>
#include <QTimer>
#include <ostream>

#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"
#include "shell/configuration.h"
#include "sim/simulated_decoder.h"

namespace tevarro::cli {

namespace {

constexpr const char* kSimulatedPort = "sim";
constexpr int kWatchdogTickMs = 1000;
constexpr int kStallLimitMs = 16000;

template <typename T, std::size_t N>
T Choose(const std::string& option, const std::string& text, const std::pair<const char*, T> (&choices)[N]) {
  std::string names;
  for (const auto& [name, value] : choices) {
    if (text == name) return value;
    names += names.empty() ? name : std::string("|") + name;
  }
  throw UsageError(option + " takes " + names + ", not '" + text + "'");
}

}  // namespace

void AddSerialOptions(ArgParser& args) {
  args.Value("--port").Value("--baud").Value("--data-bits").Value("--parity").Value("--stop-bits").Value("--flow");
  args.Value("--sim-state");
}

void ApplySerialOptions(const ArgParser& args, SerialParameters& p) {
  static constexpr std::pair<const char*, int> kDataBits[] = {{"6", 6}, {"7", 7}, {"8", 8}};
  static constexpr std::pair<const char*, Parity> kParities[] = {{"none", Parity::None},
                                                                 {"even", Parity::Even},
                                                                 {"odd", Parity::Odd},
                                                                 {"mark", Parity::Mark},
                                                                 {"space", Parity::Space}};
  static constexpr std::pair<const char*, int> kStopBits[] = {{"1", 1}, {"2", 2}};
  static constexpr std::pair<const char*, FlowControl> kFlows[] = {
      {"none", FlowControl::None}, {"software", FlowControl::Software}, {"hardware", FlowControl::Hardware}};
  if (auto v = args.Get("--baud")) p.baud = ParseIntOption("--baud", *v, 1, 4000000);
  if (auto v = args.Get("--data-bits")) p.data_bits = Choose("--data-bits", *v, kDataBits);
  if (auto v = args.Get("--parity")) p.parity = Choose("--parity", *v, kParities);
  if (auto v = args.Get("--stop-bits")) p.stop_bits = Choose("--stop-bits", *v, kStopBits);
  if (auto v = args.Get("--flow")) p.flow = Choose("--flow", *v, kFlows);
}

CliSession::CliSession(Context& ctx) : ctx_(ctx), dialogs_(ctx.err), decisions_(ctx.err) {
  if (QCoreApplication::instance() == nullptr) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
  timers_ = std::make_unique<QtTimerFactory>();
}

CliSession::~CliSession() {
  for (auto& [log, id] : echoes_) log->appended.Disconnect(id);
  dialogs_.SetCatalogue(nullptr);
  decisions_.SetCatalogue(nullptr);
  // The session's link leaves the port first, then the port closes, then the decoder stops.
  session_.reset();
  port_.reset();
  simulator_.reset();
}

HostServices CliSession::Host() {
  HostServices host;
  host.dialogs = &dialogs_;
  host.decisions = &decisions_;
  host.timers = timers_.get();
  host.clock = &clock_;
  host.serial_port = port_.get();
  host.stop = &stop_;
  return host;
}

void CliSession::StartOffline(SerialPortList ports) {
  session_ = std::make_unique<Session>(Host(), ctx_.data_folders);
  dialogs_.SetCatalogue(&session_->catalogue);
  decisions_.SetCatalogue(&session_->catalogue);
  session_->Start(OfflineStart(ports == SerialPortList::Needed ? ListSerialPorts() : std::vector<SerialPortInfo>{}));
}

bool CliSession::StartSerial(const ArgParser& args) {
  ApplySerialOptions(args, parameters_);  // checks the values before anything starts
  port_ = std::make_unique<QtSerialPort>();
  session_ = std::make_unique<Session>(Host(), ctx_.data_folders);
  dialogs_.SetCatalogue(&session_->catalogue);
  decisions_.SetCatalogue(&session_->catalogue);
  // The port is opened below, with the options laid over the settings.
  session_->Start(OfflineStart());
  Configuration& configuration = session_->configuration;
  // The six serial settings as the windowed program would give them to the port.
  configuration.ApplySerialSettings();
  parameters_ = configuration.serial_parameters();
  ApplySerialOptions(args, parameters_);

  const std::string port = args.GetOr("--port", parameters_.port_name);
  if (port.empty()) throw UsageError("no serial port: give --port DEVICE (or --port sim)");
  sim_state_ = args.Get("--sim-state");
  if (port == kSimulatedPort) {
    simulator_ = std::make_unique<sim::SimulatedDecoder>();
    Message state_error;
    if (sim_state_ && !simulator_->LoadState(*sim_state_, state_error)) {
      ctx_.err << Render(Message(OwnText::SimStateNotLoaded, {state_error}), session_->catalogue) << '\n';
      return false;
    }
    std::string error;
    parameters_.port_name = simulator_->StartSerial(error);
    if (parameters_.port_name.empty()) {
      ctx_.err << "Cannot start the simulated decoder: " << error << '\n';
      return false;
    }
  } else {
    if (sim_state_) throw UsageError("--sim-state goes with --port sim");
    parameters_.port_name = port;
  }
  OpenError error;
  if (!port_->Open(parameters_, error)) {
    ctx_.err << OneLine(Render(OpenFailureText(error), session_->catalogue)) << '\n';
    return false;
  }
  return true;
}

void CliSession::EchoLog(LogView& log) {
  const int id = log.appended.Connect([this, &log](const LogEntry& entry) {
    ctx_.out << LogLineText(Render(entry.text, log.catalogue())) << '\n';
    ctx_.out.flush();
  });
  echoes_.emplace_back(&log, id);
}

bool CliSession::RunUntil(const std::function<bool()>& done) {
  // Every wait normally ends by an event: a reply, or the reply time-out the link has armed. A
  // handler that neither sent nor finished would leave nothing to wait for: give up after a
  // reply time-out's worth of that rather than hang a script.
  QTimer watchdog;
  watchdog.setTimerType(Qt::PreciseTimer);  // the stall limit is counted in its ticks
  watchdog.start(kWatchdogTickMs);
  int idle_ticks = 0;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    idle_ticks = session_->serial_link.ReplyTimerActive() ? 0 : idle_ticks + 1;
  });
  while (!done()) {
    if (idle_ticks * kWatchdogTickMs > kStallLimitMs) {
      ctx_.err << "The operation stalled: no command is outstanding, yet it did not end.\n";
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

bool CliSession::Finish() {
  if (!simulator_ || !sim_state_) return true;
  port_->Close();
  simulator_->StopSerial();
  Message error;
  if (simulator_->SaveState(*sim_state_, error)) return true;
  ctx_.err << Render(Message(OwnText::SimStateNotSaved, {error}), session_->catalogue) << '\n';
  return false;
}

}  // namespace tevarro::cli
