// tevarro-screenshots: pictures of the window as a technician sees it at the first-run size, on
// the demonstration decoder, each page in use (the EEPROM read, the CPU identified and the channel
// list received over JTAG, a terminal command answered), and the dialogs they lead to. Runs the
// real window (the program's own assembly, --simulate) on any Qt platform and grabs it;
// scripts/screenshots.sh uses the offscreen one, so it needs no display. The settings are a copy
// of the data directory's, so nothing of the user's is touched.
//
//   tevarro-screenshots OUTDIR [--language es|en] [--data-dir DIR]
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>

#include "assembly/program_assembly.h"
#include "jtag/jtag_sources.h"
#include "platform/qt_timer.h"
#include "session/session.h"
#include "shell/data_dir.h"
#include "shell/stop.h"
#include "shell/timer.h"
#include "ui/configuration_page.h"
#include "ui/eeprom_page.h"
#include "ui/jtag_page.h"
#include "ui/main_window.h"
#include "ui/qt_decisions.h"
#include "ui/qt_dialogs.h"
#include "ui/terminal_page.h"
#include "ui/tuning_page.h"
#include "ui/window_keep_alive.h"

namespace {

using namespace tevarro;

class Shooter {
 public:
  explicit Shooter(QString dir) : dir_(std::move(dir)) {}

  bool Save(QWidget* widget, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = dir_ + "/" + name + ".png";
    if (!widget->grab().save(path)) {
      std::cerr << "tevarro-screenshots: cannot write " << path.toStdString() << '\n';
      ok_ = false;
      return false;
    }
    std::cout << path.toStdString() << '\n';
    return true;
  }

  // The boxes an operation shows at its end ("leída con éxito") are photographed and closed as
  // they come, numbered in order.
  void WatchForBoxes() {
    watcher_.setInterval(300);
    QObject::connect(&watcher_, &QTimer::timeout, [this] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr || expecting_) return;
      Save(box, QString("dialog-after-%1").arg(++boxes_));
      box->close();
    });
    watcher_.start();
  }

  // Runs open, which shows a modal dialog and waits for it: the dialog is photographed once it
  // is up, then closed as Escape would.
  void Modal(const QString& name, const std::function<void()>& open) {
    expecting_ = true;
    bool shot = false;
    QTimer::singleShot(300, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) return;
      shot = Save(dialog, name);
      dialog->close();
    });
    open();
    expecting_ = false;
    if (!shot) {
      std::cerr << "tevarro-screenshots: no dialog for " << name.toStdString() << '\n';
      ok_ = false;
    }
  }

  bool ok() const { return ok_; }

 private:
  QString dir_;
  bool ok_ = true;
  bool expecting_ = false;
  int boxes_ = 0;
  QTimer watcher_;
};

bool CopyDir(const QString& from, const QString& to) {
  QDir source(from);
  for (const QString& f : source.entryList(QDir::Files))
    if (!QFile::copy(source.filePath(f), to + "/" + f)) return false;
  return true;
}

// Waits, handling events, until the operation holding the decoder's links has ended.
bool WaitWhileBusy(Session& session, int limit_ms) {
  QTest::qWait(50);
  for (int waited = 0; session.busy.Held(); waited += 50) {
    if (waited > limit_ms) return false;
    QTest::qWait(50);
  }
  QTest::qWait(50);
  return true;
}

const char* const kPageNames[kNumPages] = {"eeprom",   "firmware-parallel", "firmware-jtag",  "terminal",
                                           "tuning",   "picture",           "configuration", "about"};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Screenshots of every page at the first-run size, on the demonstration decoder.");
  parser.addHelpOption();
  QCommandLineOption data_dir("data-dir", "Take the settings and language files from DIR.", "DIR");
  QCommandLineOption language("language", "es (Castellano) or en (English).", "LANG", "es");
  parser.addOptions({data_dir, language});
  parser.addPositionalArgument("outdir", "Folder for the PNG files.");
  parser.process(app);
  if (parser.positionalArguments().size() != 1) parser.showHelp(2);
  const QString out = parser.positionalArguments().first();
  if (!QDir().mkpath(out)) {
    std::cerr << "tevarro-screenshots: cannot create " << out.toStdString() << '\n';
    return 1;
  }

  QTemporaryDir work;
  const QString source = parser.isSet(data_dir) ? parser.value(data_dir)
                                                : QString::fromStdString(ProgramDir()) + "/INIs";
  if (!work.isValid() || !CopyDir(source, work.path())) {
    std::cerr << "tevarro-screenshots: cannot copy the data directory " << source.toStdString() << '\n';
    return 1;
  }
  // A first start (no window size or page remembered) in the language asked for.
  QFile settings(work.path() + "/Tevarro.ini");
  if (!settings.open(QIODevice::Append)) return 1;
  settings.write(parser.value(language) == "en" ? "\r\nIdioma=1\r\n" : "\r\nIdioma=0\r\n");
  settings.close();

  QtDialogs dialogs;
  QtDecisions decisions;
  QtTimerFactory timers;
  SystemClock clock;
  WindowKeepAlive keep_alive;
  StopFlag stop;
  HostServices host;
  host.dialogs = &dialogs;
  host.decisions = &decisions;
  host.timers = &timers;
  host.clock = &clock;
  host.repaint = &keep_alive;
  host.stop = &stop;

  ProgramOptions options;
  options.program_dir = ProgramDir();
  options.data = LocateProgramData(work.path().toStdString(), options.program_dir).folders;
  options.serial = SerialUse::Settings;
  options.parallel = true;
  options.simulate = true;
  options.simulate_hint = "--simulate";
  options.session_started = [&dialogs, &decisions](Session& session) {
    dialogs.SetCatalogue(&session.catalogue);
    decisions.SetCatalogue(&session.catalogue);
  };
  ProgramAssembly program(options, host);
  if (!program.Assemble()) {
    std::cerr << "tevarro-screenshots: " << Render(program.error(), program.catalogue()) << '\n';
    return 1;
  }
  Session& session = program.session();
  int status = 0;
  {
    TForm1 window(session);
    window.SetDemonstration(true);
    window.SetStopFlag(&stop);
    dialogs.SetParent(&window);
    decisions.SetParent(&window);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QTest::qWait(200);
    Shooter shoot(out);
    shoot.WatchForBoxes();
    auto page = [&](int index, const QString& name) {
      window.Pages()->setCurrentIndex(index);
      QTest::qWait(50);
      shoot.Save(&window, QString("page-%1-%2").arg(index).arg(name));
    };
    auto scroll_to_end = [](QWidget* w) {
      for (QScrollArea* area : w->findChildren<QScrollArea*>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    };

    // As it opens: the EEPROM not read yet.
    shoot.Save(&window, "window-first-start");

    // "Recibir" on the EEPROM page: the whole EEPROM over the serial link.
    EepromPage* eeprom = window.EepromView();
    window.Pages()->setCurrentIndex(kPageEeprom);
    eeprom->ButtonAt(EepromPage::kReceive)->click();
    if (!WaitWhileBusy(session, 60000)) std::cerr << "tevarro-screenshots: the EEPROM read did not end\n";
    eeprom->FindText("\"BCT\"");
    page(kPageEeprom, "eeprom-after-read");
    eeprom->SubPages()->setCurrentIndex(1);
    page(kPageEeprom, "eeprom-fields");
    scroll_to_end(eeprom->SubPages()->currentWidget());
    page(kPageEeprom, "eeprom-fields-end");
    eeprom->SubPages()->setCurrentIndex(0);

    page(kPageFirmwareParallel, kPageNames[kPageFirmwareParallel]);

    // JTAG: the processor identified, then the channel list read from flash.
    JtagPage* jtag = window.JtagView();
    window.Pages()->setCurrentIndex(kPageFirmwareJtag);
    jtag->ButtonAt(JtagPage::kIdentify)->click();
    WaitWhileBusy(session, 30000);
    ChooseJtagSource(session.settings, JtagSource::FlashTable);
    jtag->ShowSettings();
    jtag->ButtonAt(JtagPage::kReceive)->click();
    if (!WaitWhileBusy(session, 120000)) std::cerr << "tevarro-screenshots: the JTAG receive did not end\n";
    page(kPageFirmwareJtag, "firmware-jtag-after-receive");

    // The terminal: one command and the decoder's answer.
    auto* terminal = qobject_cast<TerminalPage*>(window.Page(kPageTerminal));
    window.Pages()->setCurrentIndex(kPageTerminal);
    terminal->Input()->setText("%PR?");
    QMetaObject::invokeMethod(terminal->Input(), "returnPressed");
    WaitWhileBusy(session, 20000);
    page(kPageTerminal, kPageNames[kPageTerminal]);

    // The channel list received, and its dialogs.
    auto* tuning = qobject_cast<TuningPage*>(window.Page(kPageTuning));
    tuning->ChannelGrid()->selectRow(0);
    page(kPageTuning, "tuning-after-receive");
    shoot.Modal("dialog-channel", [&] { tuning->EditSelected(TableKind::Channels); });
    tuning->TablePages()->setCurrentIndex(1);
    tuning->TransponderGrid()->selectRow(0);
    page(kPageTuning, "tuning-transponders");
    shoot.Modal("dialog-transponder", [&] { tuning->EditSelected(TableKind::Transponders); });
    tuning->TablePages()->setCurrentIndex(0);

    // A frame taken over JTAG: the picture page with the decoder's picture.
    window.Pages()->setCurrentIndex(kPageFirmwareJtag);
    ChooseJtagSource(session.settings, JtagSource::Frame);
    jtag->ShowSettings();
    jtag->ButtonAt(JtagPage::kReceive)->click();
    if (!WaitWhileBusy(session, 120000)) std::cerr << "tevarro-screenshots: the frame receive did not end\n";
    page(kPagePicture, kPageNames[kPagePicture]);

    // The configuration page, and the question "Valores por Defecto" asks first.
    page(kPageConfiguration, kPageNames[kPageConfiguration]);
    scroll_to_end(window.ConfigurationView());
    page(kPageConfiguration, "configuration-end");
    shoot.Modal("dialog-defaults-question", [&] { window.ConfigurationView()->AskAndRestoreDefaults(); });

    page(kPageAbout, kPageNames[kPageAbout]);
    status = shoot.ok() ? 0 : 1;
    window.Pages()->setCurrentIndex(kPageEeprom);
    dialogs.SetParent(nullptr);
    decisions.SetParent(nullptr);
  }
  dialogs.SetCatalogue(nullptr);
  decisions.SetCatalogue(nullptr);
  if (!program.Finish()) status = 1;
  return status;
}
