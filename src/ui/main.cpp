// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro: the windowed program.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>
#include <iostream>
#include <optional>
#include <string>

#include "assembly/program_assembly.h"
#include "platform/qt_timer.h"
#include "shell/data_dir.h"
#include "shell/stop.h"
#include "sim/fault_switches.h"
#include "ui/application_icon.h"
#include "ui/guarded_application.h"
#include "ui/main_window.h"
#include "ui/qt_decisions.h"
#include "ui/qt_dialogs.h"
#include "ui/window_keep_alive.h"

namespace {

constexpr int kExitUsage = 2;

// The toolkit's own options, which QApplication takes out of the command line when it starts.
// They are read here, before it starts (the help needs no display), so they are set aside first.
struct ToolkitOption {
  std::string_view name;
  bool takes_value;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},      {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},      {"qwindowtitle", true},  {"session", true},
    {"display", true},       {"geometry", true},           {"style", true},         {"stylesheet", true},
    {"qmljsdebugger", true}, {"reverse", false},           {"widgetcount", false},  {"nograb", false},
    {"dograb", false},       {"sync", false},
};

QStringList WithoutToolkitOptions(int argc, char** argv) {
  QStringList kept;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    bool toolkit = false;
    if (i > 0 && arg.size() > 1 && arg[0] == '-') {
      std::string_view name = arg.substr(arg.size() > 2 && arg[1] == '-' ? 2 : 1);
      const auto equals = name.find('=');
      const bool inline_value = equals != std::string_view::npos;
      name = name.substr(0, equals);
      for (const ToolkitOption& option : kToolkitOptions) {
        if (option.name != name) continue;
        toolkit = true;
        if (option.takes_value && !inline_value && i + 1 < argc) ++i;
        break;
      }
    }
    if (!toolkit) kept << QString::fromLocal8Bit(argv[i]);
  }
  return kept;
}

struct WindowCommandLine {
  tevarro::ProgramOptions options;
  // How the data directory was found; none when --data-dir named it.
  std::optional<tevarro::DataDirLocation> located;
};

// What the command line asks of the window; nullopt when the program has already answered it
// (--help, --version, a usage error) with exit_status.
std::optional<WindowCommandLine> ReadCommandLine(int argc, char** argv, int& exit_status) {
  QCommandLineParser parser;
  parser.setApplicationDescription("Service tool for STi5510/STi5512 satellite decoders.");
  const QCommandLineOption help({"h", "help"}, "Show these options and exit.");
  const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
  const QCommandLineOption simulate("simulate", "Run on the simulated decoder (demonstration mode).");
  const QCommandLineOption sim_state(
      "sim-state", "Load the simulated decoder's memories from DIR and save them back at exit (implies --simulate).",
      "DIR");
  const QCommandLineOption data_dir("data-dir", "Use DIR as the data directory.", "DIR");
  const QCommandLineOption fault(
      "fault",
      QString::fromStdString("With --simulate, make the simulated decoder misbehave (repeatable): its service "
                             "monitor, boot loader or JTAG target. KIND: " +
                             tevarro::sim::FaultSwitchNames() + " (tevarro-cli simulate --help says what each does)."),
      "KIND[:N]");
  const QCommandLineOption trace_port(
      "trace-port", "Append every parallel-port access to FILE, one line each (\"W 0378 05\", \"R 0379 7F\").", "FILE");
  parser.addOptions({help, version, simulate, sim_state, data_dir, fault, trace_port});

  auto usage_error = [&exit_status](const std::string& what) {
    std::cerr << "tevarro: " << what << "\nRun 'tevarro --help' for usage.\n";
    exit_status = kExitUsage;
    return std::nullopt;
  };
  if (!parser.parse(WithoutToolkitOptions(argc, argv))) return usage_error(parser.errorText().toStdString());
  if (parser.isSet(help)) {
    // The parser's own first line names no program before there is an application.
    QString text = parser.helpText();
    text = text.mid(text.indexOf('\n') + 1);
    std::cout << "Usage: tevarro [options]\n"
              << text.toStdString()
              << "\nThe toolkit's own options (-platform, -style, -reverse ...) are taken as well.\n";
    exit_status = 0;
    return std::nullopt;
  }
  if (parser.isSet(version)) {
    std::cout << "tevarro " << TEVARRO_VERSION << '\n';
    exit_status = 0;
    return std::nullopt;
  }
  if (!parser.positionalArguments().isEmpty())
    return usage_error("unexpected argument '" + parser.positionalArguments().first().toStdString() + "'");

  WindowCommandLine line;
  tevarro::ProgramOptions& options = line.options;
  options.program_dir = tevarro::ProgramDir();
  tevarro::ProgramData data = tevarro::LocateProgramData(
      parser.isSet(data_dir) ? std::optional<std::string>(parser.value(data_dir).toStdString()) : std::nullopt,
      options.program_dir);
  options.data = data.folders;
  line.located = std::move(data.located);
  options.serial = tevarro::SerialUse::Settings;
  options.parallel = true;
  options.simulate = parser.isSet(simulate) || parser.isSet(sim_state);
  if (parser.isSet(sim_state)) options.sim_state = parser.value(sim_state).toStdString();
  for (const QString& text : parser.values(fault)) options.faults.push_back(text.toStdString());
  if (parser.isSet(trace_port)) options.trace_port = parser.value(trace_port).toStdString();
  options.simulate_hint = "--simulate";
  if (const std::string why = tevarro::CheckProgramOptions(options); !why.empty()) return usage_error(why);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  int exit_status = 0;
  // Read before the application starts: --help, --version and a wrong option need no display.
  std::optional<WindowCommandLine> line = ReadCommandLine(argc, argv, exit_status);
  if (!line) return exit_status;
  if (line->located) {
    // The window writes into the folder as it runs (the terminal's history) and at close.
    tevarro::Message error;
    if (!line->options.data.PrepareUserDir(error)) line->located->problems.push_back(error);
  }

  tevarro::GuardedApplication app(argc, argv);
  QApplication::setApplicationName("tevarro");
  QApplication::setApplicationVersion(TEVARRO_VERSION);
  QApplication::setWindowIcon(tevarro::ApplicationIcon());
  // Wayland compositors find the icon and name through the desktop entry of this id.
  QGuiApplication::setDesktopFileName("tevarro");

  tevarro::QtDialogs dialogs;
  tevarro::QtDecisions decisions;
  tevarro::QtTimerFactory timers;
  tevarro::SystemClock clock;
  tevarro::WindowKeepAlive keep_alive;
  // The window's stop button sets it; the operations poll it at their safe points.
  tevarro::StopFlag stop;
  tevarro::HostServices host;
  host.dialogs = &dialogs;
  host.decisions = &decisions;
  host.timers = &timers;
  host.clock = &clock;
  host.repaint = &keep_alive;
  host.stop = &stop;

  int status = 0;
  // An error while the window is built (before the event loop guards it) is shown too.
  try {
    // The core's own messages (a port or a file that fails) in the window's language, from the
    // start on, and never after the session is gone.
    line->options.session_started = [&dialogs, &decisions](tevarro::Session& session) {
      dialogs.SetCatalogue(&session.catalogue);
      decisions.SetCatalogue(&session.catalogue);
    };
    tevarro::ProgramAssembly program(line->options, host);
    struct CatalogueInDialogs {
      tevarro::QtDialogs& dialogs;
      tevarro::QtDecisions& decisions;
      ~CatalogueInDialogs() {
        dialogs.SetCatalogue(nullptr);
        decisions.SetCatalogue(nullptr);
      }
    } catalogue_in_dialogs{dialogs, decisions};
    if (!program.Assemble()) {
      const std::string why = tevarro::Render(program.error(), program.catalogue());
      std::cerr << "tevarro: " << why << '\n';
      dialogs.ShowError(program.error());
      return 1;
    }
    tevarro::Session& session = program.session();
    tevarro::TForm1 window(session);
    window.SetDemonstration(program.simulator() != nullptr);
    window.SetStopFlag(&stop);
    dialogs.SetParent(&window);
    decisions.SetParent(&window);
    window.show();
    // What the data directory lacks is said once, over the shown window.
    tevarro::Message notice;
    if (line->located) notice = tevarro::DataDirNotice(*line->located, tevarro::FindDataDirGaps(line->options.data));
    if (!notice.empty()) QTimer::singleShot(0, &window, [&dialogs, notice] { dialogs.ShowInformation(notice); });
    status = app.exec();
    if (!program.Finish()) {
      std::cerr << "tevarro: " << tevarro::Render(program.error(), program.catalogue()) << '\n';
      status = 1;
    }
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Tevarro", QString::fromStdString(tevarro::GuardedApplication::EscapedErrorText(e.what())));
    status = 1;
  }
  return status;
}
