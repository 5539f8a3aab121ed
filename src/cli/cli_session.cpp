// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_session.h"

#include <QCoreApplication>
#include <QTimer>
#include <iostream>
#include <ostream>

#include "platform/qt_timer.h"
#include "shell/configuration.h"
#include "shell/hex_text.h"
#include "shell/safe_file.h"

namespace tevarro::cli {

namespace {

// Gives a command a running program: it builds a ProgramAssembly from the command's options,
// starts the session with the serial or parallel side the command needs, echoes logs to standard
// output and runs the event loop until the work is done. The Start methods gather and check
// options through OptionsOf and pass their result through Started, which settles the language and
// reports a failure. RunUntil and StartParallel use the program an earlier Start method created,
// so one of those must come first. The destructor unties the echoes and catalogues before the
// program goes.
constexpr int kWatchdogTickMs = 1000;
constexpr int kStallLimitMs = 16000;

// Matches the text exactly against the table's names. On a miss the error lists them in table
// order, as in "--stop-bits takes 1|2, not '3'".
template <typename T, std::size_t N>
T Choose(const std::string& option, const std::string& text, const std::pair<const char*, T> (&choices)[N]) {
  std::string names;
  for (const auto& [name, value] : choices) {
    if (text == name) return value;
    names += names.empty() ? name : std::string("|") + name;
  }
  throw UsageError(option + " takes " + names + ", not '" + text + "'");
}

// The toolkit's own warnings, said like every other message of the program.
void PrefixedToolkitMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
  std::cerr << "tevarro-cli: " << text.toStdString() << std::endl;
}

}  // namespace

// An option that was not given leaves its field alone, so p keeps the value it came with. A bad
// value throws, possibly after earlier fields were already changed.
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
  dialogs_.quiet = ctx.quiet;
  // Qt allows one application object per process, so an existing one is used as it is. The message
  // handler goes in first, to catch warnings from the application's own construction too.
  if (QCoreApplication::instance() == nullptr) {
    qInstallMessageHandler(PrefixedToolkitMessage);
    app_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }
  timers_ = std::make_unique<QtTimerFactory>();
}

CliSession::~CliSession() {
  // The echo handlers hold this object, and the catalogue pointers lead into the program's
  // session. Both are let go while the program still exists; after the reset they would refer to
  // destroyed objects.
  for (auto& [log, id] : echoes_) log->appended.Disconnect(id);
  for (auto& [log, id] : repeat_echoes_) log->repeated.Disconnect(id);
  dialogs_.SetCatalogue(nullptr);
  decisions_.SetCatalogue(nullptr);
  program_.reset();
}

// The program receives plain pointers to members of this session, so it must not outlive them; the
// destructor therefore resets it explicitly.
HostServices CliSession::Host() {
  HostServices host;
  host.dialogs = &dialogs_;
  host.decisions = &decisions_;
  host.timers = timers_.get();
  host.clock = &clock_;
  host.stop = &stop_;
  return host;
}

ProgramOptions CliSession::OptionsOf(const ArgParser& args, bool serial, bool parallel) {
  ProgramOptions options;
  options.data = ctx_.data_folders;
  options.program_dir = ctx_.program_dir;
  // serial_overrides keeps args by reference, so the caller's parser must live for as long as the
  // overrides may run. StartOffline passes a temporary parser, but with serial false, so nothing
  // holds on to it.
  if (serial) {
    options.serial = SerialUse::Named;
    options.port = args.GetOr("--port", "");
    // The values were checked before anything started (StartSerial).
    options.serial_overrides = [&args](SerialParameters& p) { ApplySerialOptions(args, p); };
  }
  if (parallel) {
    options.parallel = true;
    options.lpt = args.Get("--lpt");
    options.trace_port = args.Get("--trace-port");
  }
  options.sim_state = args.Get("--sim-state");
  options.faults = args.GetAll("--fault");
  // What the start says (a port that cannot be opened) in the settings' language.
  options.session_started = [this](Session& session) {
    // Set from inside the start, because Started sets the catalogues only after the start calls
    // have returned, too late for messages shown during them.
    dialogs_.SetCatalogue(&session.catalogue);
    decisions_.SetCatalogue(&session.catalogue);
  };
  // An empty answer means the options are accepted. The check throws before a ProgramAssembly is
  // built from them.
  if (const std::string why = CheckProgramOptions(options); !why.empty()) throw UsageError(why);
  return options;
}

// Takes over the program's catalogue and serial parameters even when the start failed, so that the
// error is rendered in the right language. A failure caused by the options is thrown as a usage
// error, which Dispatch turns into exit status 2; other failures are shown and returned as false.
bool CliSession::Started(bool ok) {
  dialogs_.SetCatalogue(program_->catalogue());
  decisions_.SetCatalogue(program_->catalogue());
  parameters_ = program_->serial_parameters();
  if (ok) return true;
  if (program_->error_is_usage()) throw UsageError(Render(program_->error(), program_->catalogue()));
  dialogs_.ShowError(program_->error());
  return false;
}

void CliSession::StartOffline(SerialPortList ports) {
  const CommandSyntax no_options;
  // A parser with an empty table and no arguments reports each option as not given, so only the
  // data folders, the program's directory and the session hook are filled in.
  ProgramOptions options = OptionsOf(ArgParser(no_options, "", {}), false, false);
  options.list_serial_ports = ports == SerialPortList::Needed;
  program_ = std::make_unique<ProgramAssembly>(std::move(options), Host());
  Started(program_->StartSession());
}

bool CliSession::StartSerial(const ArgParser& args) {
  ApplySerialOptions(args, parameters_);  // checks the values before anything starts
  program_ = std::make_unique<ProgramAssembly>(OptionsOf(args, true, false), Host());
  // The chain stops at the first step that fails, and Started then reads that step's error from
  // the program.
  const bool ok = Started(program_->StartSession() && program_->StartSerial());
  if (ok) SayWhatIsUsed(true, false);
  return ok;
}

// Reads parameters_, which Started has refreshed from the program, so it must be called after a
// successful start.
void CliSession::SayWhatIsUsed(bool serial, bool parallel) {
  if (!ctx_.verbose) return;
  const MessageCatalogue* catalogue = program_->catalogue();
  if (serial) {
    const SerialParameters& p = parameters_;
    // Indexed by the numeric values of Parity and FlowControl, so the order here must follow those
    // enums. 9600 baud, 8 data bits, no parity and 1 stop bit read "9600 8N1, flow none".
    static constexpr char kParities[] = {'N', 'E', 'O', 'M', 'S'};
    static constexpr const char* kFlows[] = {"none", "software", "hardware"};
    const std::string line = std::to_string(p.baud) + ' ' + std::to_string(p.data_bits) +
                             kParities[static_cast<int>(p.parity)] + std::to_string(p.stop_bits) + ", flow " +
                             kFlows[static_cast<int>(p.flow)];
    ctx_.err << Render(Message(OwnText::VerboseSerialOpened, {PrintablePath(p.port_name), line}), catalogue) << '\n';
  }
  if (parallel) {
    const ProgramOptions& o = program_->options();
    const Settings& settings = program_->session().settings;
    // A simulated backend is named first, then the port given with --lpt; only without either do
    // the settings' access method and base address count.
    const std::string backend = ParallelIsSimulated(o) ? std::string(kSimulatedDecoderName)
                                : o.lpt                ? *o.lpt
                                                       : settings.AccesoParalelo + " " + IntToHex(settings.ParallelBase, 3);
    ctx_.err << Render(Message(OwnText::VerboseParallelBackend, {PrintablePath(backend)}), catalogue) << '\n';
  }
}

bool CliSession::StartParallel(const ArgParser& args) {
  const ProgramOptions parallel = OptionsOf(args, false, true);
  // Adds the parallel side to a program that already has its session. Only the parallel fields are
  // copied, since replacing all the options would drop the serial choices made at the start; a new
  // parallel option has to be copied here as well.
  ProgramOptions& options = program_->options();
  options.parallel = true;
  options.lpt = parallel.lpt;
  options.trace_port = parallel.trace_port;
  options.sim_state = parallel.sim_state;
  options.faults = parallel.faults;
  const bool ok = Started(program_->StartParallel());
  if (ok) SayWhatIsUsed(false, true);
  return ok;
}

bool CliSession::StartSerialAndParallel(const ArgParser& args) {
  ApplySerialOptions(args, parameters_);
  program_ = std::make_unique<ProgramAssembly>(OptionsOf(args, true, true), Host());
  const bool ok = Started(program_->StartSession() && program_->StartSerial() && program_->StartParallel());
  if (ok) SayWhatIsUsed(true, true);
  return ok;
}

bool CliSession::StartForChecks(const ArgParser& args, bool serial, bool parallel) {
  ApplySerialOptions(args, parameters_);
  ProgramOptions options = OptionsOf(args, serial, parallel);
  options.serial_left_closed = true;
  program_ = std::make_unique<ProgramAssembly>(std::move(options), Host());
  if (!Started(program_->StartSession() && program_->StartSerial())) return false;
  if (!parallel || program_->StartParallel()) return true;
  // An unavailable backend still counts as started, so the checks can go on without it. Any other
  // parallel failure goes through Started, which reports it.
  return program_->backend_unavailable() || Started(false);
}

void CliSession::EchoLog(LogView& log, LogRole role) {
  if (ctx_.quiet && role == LogRole::Detail) return;
  // The handler refers to log itself, and the destructor disconnects through the stored pointer,
  // so the log must exist until then. Each line is flushed so that a reader on a pipe sees it at
  // once.
  const int id = log.appended.Connect([this, &log](const LogEntry& entry) {
    ctx_.out << LogLineText(Render(entry.text, log.catalogue())) << '\n';
    ctx_.out.flush();
  });
  echoes_.emplace_back(&log, id);
  // Standard output is a stream, one line per line appended: a note the window counts on one line
  // is printed again each time, as scripts count them.
  const int again = log.repeated.Connect([this, &log](const LogEntry& entry) {
    ctx_.out << LogLineText(Render(entry.text, log.catalogue())) << '\n';
    ctx_.out.flush();
  });
  repeat_echoes_.emplace_back(&log, again);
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
    // An armed reply timer puts the count back to 0, so only consecutive ticks without an
    // outstanding reply add up.
    idle_ticks = program_->session().serial_link.ReplyTimerActive() ? 0 : idle_ticks + 1;
  });
  while (!done()) {
    // Sixteen idle ticks make 16000, which is not yet over the limit; the seventeenth gives up,
    // after about 17 seconds.
    if (idle_ticks * kWatchdogTickMs > kStallLimitMs) {
      ctx_.err << "The operation stalled: no command is outstanding, yet it did not end.\n";
      return false;
    }
    // Blocks until an event arrives. The watchdog's tick is one too, so the loop wakes about once
    // a second and can notice a stall even when nothing else happens.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

bool CliSession::Finish() {
  // A session in which no program was created has nothing to finish and counts as a success.
  if (!program_ || program_->Finish()) return true;
  dialogs_.ShowError(program_->error());
  return false;
}

}  // namespace tevarro::cli
