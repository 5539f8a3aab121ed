// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro: the windowed program.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>
#include <iostream>
#include <memory>
#include <optional>

#include "platform/parallel_backend_chooser.h"
#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"
#include "platform/simulated_serial_port.h"
#include "session/session.h"
#include "shell/data_dir.h"
#include "sim/fault_switches.h"
#include "sim/simulated_decoder.h"
#include "sim/simulated_trap.h"
#include "ui/application_icon.h"
#include "ui/guarded_application.h"
#include "ui/main_window.h"
#include "ui/qt_decisions.h"
#include "ui/qt_dialogs.h"
#include "ui/window_keep_alive.h"


int main(int argc, char** argv) {
  tevarro::GuardedApplication app(argc, argv);
  QApplication::setApplicationName("tevarro");
  QApplication::setApplicationVersion(TEVARRO_VERSION);
  QApplication::setWindowIcon(tevarro::ApplicationIcon());
  // Wayland compositors find the icon and name through the desktop entry of this id.
  QGuiApplication::setDesktopFileName("tevarro");

  QCommandLineParser parser;
  parser.setApplicationDescription("Service tool for STi5510/STi5512 satellite decoders.");
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption simulate("simulate", "Run on the simulated decoder (demonstration mode).");
  QCommandLineOption sim_state("sim-state", "Load the simulated decoder's memories from DIR and save them at exit.",
                               "DIR");
  QCommandLineOption data_dir("data-dir", "Use DIR as the data directory.", "DIR");
  QCommandLineOption fault("fault",
                           QString::fromStdString("With --simulate, make the simulated decoder misbehave (repeatable); KIND: " +
                                                  tevarro::sim::FaultSwitchNames() +
                                                  " (tevarro-cli simulate --help says what each does)."),
                           "KIND[:N]");
  parser.addOptions({simulate, sim_state, data_dir, fault});
  parser.process(app);
  tevarro::sim::SimulatorFaults faults;
  for (const QString& fault_text : parser.values(fault)) {
    std::string why;
    if (!tevarro::sim::ApplyFaultSwitch(fault_text.toStdString(), faults, why)) {
      std::cerr << "tevarro: --fault: " << why << '\n';
      return 2;
    }
  }

  tevarro::DataFolders folders;
  std::optional<tevarro::DataDirLocation> located;  // none when --data-dir names the folder
  if (parser.isSet(data_dir)) {
    folders = tevarro::NormaliseDir(parser.value(data_dir).toStdString());
  } else {
    const std::string program_dir = tevarro::ProgramDir();
    located = tevarro::LocateDataDir(program_dir, tevarro::ShippedCopyPlaces(program_dir, TEVARRO_INSTALLED_DATA_DIR));
    folders = located->Folders();
    // The window writes into the folder as it runs (the terminal's history) and at close.
    tevarro::Message error;
    if (!folders.PrepareUserDir(error)) located->problems.push_back(error);
  }

  // In the demonstration mode the simulated decoder answers on a pseudo-terminal, which the
  // program opens with the same serial backend as a real port.
  std::unique_ptr<tevarro::sim::SimulatedDecoder> decoder;
  std::unique_ptr<tevarro::SerialPort> port;
  if (parser.isSet(simulate) || parser.isSet(sim_state)) {
    decoder = std::make_unique<tevarro::sim::SimulatedDecoder>();
    tevarro::Message state_error;
    if (parser.isSet(sim_state) && !decoder->LoadState(parser.value(sim_state).toStdString(), state_error)) {
      // Before the settings are read: in the program's own language.
      QMessageBox::critical(nullptr, "Tevarro", QString::fromStdString(tevarro::Render(state_error, nullptr)));
      return 1;
    }
    std::string error;
    decoder->SetFaults(faults.monitor);
    decoder->SetBootLoaderFaults(faults.boot_loader);
    decoder->jtag_target().faults = faults.jtag;
    std::string path = decoder->StartSerial(error);
    if (path.empty()) {
      QMessageBox::critical(nullptr, "Tevarro", QString::fromStdString("Cannot start the simulated decoder: " + error));
      return 1;
    }
    port = std::make_unique<tevarro::SimulatedSerialPort>(path);
  } else {
    port = std::make_unique<tevarro::QtSerialPort>();
  }

  tevarro::QtDialogs dialogs;
  tevarro::QtDecisions decisions;
  tevarro::QtTimerFactory timers;
  tevarro::SystemClock clock;
  tevarro::HostServices host;
  host.dialogs = &dialogs;
  host.decisions = &decisions;
  host.timers = &timers;
  host.clock = &clock;
  host.serial_port = port.get();
  // The simulated decoder's cable, or the backend the settings choose (once they are loaded).
  if (decoder) host.port_io = &decoder->parallel_port();
  tevarro::WindowKeepAlive keep_alive;
  host.repaint = &keep_alive;
  tevarro::sim::SimulatedTrapSource simulated_trap;

  int status = 0;
  // An error while the window is built (before the event loop guards it) is shown too.
  try {
    tevarro::Session session(host, folders);
    // The core's own messages (a port or a file that fails) in the window's language.
    struct CatalogueInDialogs {
      tevarro::QtDialogs& dialogs;
      tevarro::QtDecisions& decisions;
      ~CatalogueInDialogs() {
        dialogs.SetCatalogue(nullptr);
        decisions.SetCatalogue(nullptr);
      }
    } catalogue_in_dialogs{dialogs, decisions};
    dialogs.SetCatalogue(&session.catalogue);
    decisions.SetCatalogue(&session.catalogue);
    // Listening before the start sequence loads the settings, so that their choice is applied.
    std::unique_ptr<tevarro::ParallelBackendChooser> parallel_backend;
    if (!decoder) parallel_backend = std::make_unique<tevarro::ParallelBackendChooser>(session);
    session.Start();
    session.trap_file.set_program_dir(tevarro::ProgramDir());
    // The simulator hands over its own trap placeholder; no trap.bin is needed or written.
    if (decoder) session.jtag.SetTrapSource(&simulated_trap);
    tevarro::TForm1 window(session);
    window.SetDemonstration(decoder != nullptr);
    dialogs.SetParent(&window);
    decisions.SetParent(&window);
    window.show();
    // What the data directory lacks is said once, over the shown window.
    const tevarro::Message notice =
        located ? tevarro::DataDirNotice(*located, tevarro::FindDataDirGaps(folders)) : tevarro::Message();
    if (!notice.empty()) QTimer::singleShot(0, &window, [&dialogs, notice] { dialogs.ShowInformation(notice); });
    status = app.exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Tevarro", QString::fromStdString(tevarro::GuardedApplication::EscapedErrorText(e.what())));
    status = 1;
  }
  if (decoder && parser.isSet(sim_state)) {
    tevarro::Message error;
    if (!decoder->SaveState(parser.value(sim_state).toStdString(), error)) {
      std::cerr << "tevarro: " << tevarro::Render(error, nullptr) << '\n';
      return 1;
    }
  }
  return status;
}
