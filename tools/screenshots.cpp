// tevarro-screenshots: pictures of the window as a newcomer first sees it, for reviews and the
// README. Runs on any Qt platform; scripts/screenshots.sh uses the offscreen one, so it needs no
// display. The session runs on a copy of the data directory (the settings stay untouched) with
// no serial port, and the tuning page shows the simulated decoder's channel list.
//
//   tevarro-screenshots OUTDIR [--data-dir DIR] [--language INDEX] [--demonstration]
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>

#include "platform/qt_timer.h"
#include "session/session.h"
#include "shell/data_dir.h"
#include "shell/silent_dialogs.h"
#include "shell/timer.h"
#include "sim/demo_tables.h"
#include "sim/simulated_decoder.h"
#include "sim/simulated_trap.h"
#include "ui/configuration_page.h"
#include "ui/eeprom_page.h"
#include "ui/main_window.h"
#include "ui/qt_decisions.h"
#include "ui/qt_dialogs.h"
#include "ui/tuning_page.h"

namespace {

using namespace tevarro;

bool Save(QWidget* widget, const QString& dir, const QString& name) {
  QCoreApplication::processEvents();
  QString path = dir + "/" + name + ".png";
  if (!widget->grab().save(path)) {
    std::cerr << "tevarro-screenshots: cannot write " << path.toStdString() << '\n';
    return false;
  }
  std::cout << path.toStdString() << '\n';
  return true;
}

// Runs open (which shows a modal dialog and waits for it); the dialog is photographed as soon as
// it is up and then closed.
bool ShootModal(const QString& dir, const QString& name, const std::function<void()>& open) {
  bool ok = false;
  QTimer::singleShot(200, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    ok = Save(dialog, dir, name);
    dialog->close();
  });
  open();
  return ok;
}

bool CopyDir(const QString& from, const QString& to) {
  QDir source(from);
  for (const QString& f : source.entryList(QDir::Files))
    if (!QFile::copy(source.filePath(f), to + "/" + f)) return false;
  return true;
}

const char* const kPageNames[kNumPages] = {"eeprom",   "firmware-parallel", "firmware-jtag",  "terminal",
                                           "tuning",   "picture",           "configuration", "about"};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Screenshots of every page at the default window size.");
  parser.addHelpOption();
  QCommandLineOption data_dir("data-dir", "Take the settings and language files from DIR.", "DIR");
  QCommandLineOption language("language", "Show the language at INDEX of the language list.", "INDEX");
  QCommandLineOption demonstration("demonstration", "Show the window as the demonstration mode does.");
  parser.addOptions({data_dir, language, demonstration});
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
  // A first start: no window size or page remembered.
  QFile::remove(work.path() + "/Tevarro.ini");
  QFile::copy(source + "/Tevarro.ini", work.path() + "/Tevarro.ini");
  QFile settings(work.path() + "/Tevarro.ini");
  if (parser.isSet(language) && settings.open(QIODevice::Append)) {
    settings.write(("Idioma=" + parser.value(language) + "\r\n").toLatin1());
    settings.close();
  }

  QtDialogs dialogs;
  QtTimerFactory timers;
  SystemClock clock;
  HostServices host;
  host.dialogs = &dialogs;
  host.timers = &timers;
  host.clock = &clock;
  Session session(host, NormaliseDir(work.path().toStdString()));
  StartOptions offline;  // no port to open: the pictures show the window, not a decoder
  offline.open_serial_port = false;
  session.Start(offline);
  TForm1 window(session);
  window.SetDemonstration(parser.isSet(demonstration));
  dialogs.SetParent(&window);
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  QTest::qWait(100);

  bool ok = Save(&window, out, "window-default-size");
  // The channel list of the simulated decoder, as "Leer archivo..." would load it.
  const QString table = work.path() + "/demo-flash2.bin";
  QFile image(table);
  const auto bytes = sim::DemoFlashTableImage();
  if (!image.open(QIODevice::WriteOnly) ||
      image.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()))
    return 1;
  image.close();
  session.tuning_tab.LoadFile(table.toStdString(), kLoadFlashFilter);
  auto* tuning = qobject_cast<TuningPage*>(window.Page(kPageTuning));
  tuning->ChannelGrid()->selectRow(0);

  for (int i = 0; i < kNumPages; ++i) {
    window.Pages()->setCurrentIndex(i);
    QTest::qWait(50);
    ok = Save(&window, out, QString("page-%1-%2").arg(i).arg(kPageNames[i])) && ok;
  }
  window.Pages()->setCurrentIndex(kPageEeprom);
  window.EepromView()->SubPages()->setCurrentIndex(1);
  ok = Save(&window, out, "page-0-eeprom-fields") && ok;
  for (QScrollArea* area : window.EepromView()->SubPages()->currentWidget()->findChildren<QScrollArea*>())
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  ok = Save(&window, out, "page-0-eeprom-fields-end") && ok;
  window.EepromView()->SubPages()->setCurrentIndex(0);
  window.Pages()->setCurrentIndex(kPageConfiguration);
  for (QScrollArea* area : window.ConfigurationView()->findChildren<QScrollArea*>())
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  ok = Save(&window, out, "page-6-configuration-end") && ok;
  window.Pages()->setCurrentIndex(kPageTuning);
  QTest::qWait(50);
  ok = ShootModal(out, "dialog-channel", [&] { tuning->EditSelected(TableKind::Channels); }) && ok;
  tuning->TablePages()->setCurrentIndex(1);
  tuning->TransponderGrid()->selectRow(0);
  ok = Save(&window, out, "page-4-tuning-transponders") && ok;
  ok = ShootModal(out, "dialog-transponder", [&] { tuning->EditSelected(TableKind::Transponders); }) && ok;

  // The toolkit's save dialog in the chosen language, and its question before it overwrites a file.
  ok = ShootModal(out, "dialog-save-file", [&] {
    dialogs.ChooseSaveFile(session.catalogue.Text(Key::TableSaveFilter), work.path().toStdString(), "demo-flash2.bin", 1);
  }) && ok;
  bool asked = false;
  QTimer::singleShot(200, [&] {
    QWidget* file_dialog = QApplication::activeModalWidget();
    if (file_dialog == nullptr) return;
    QTimer::singleShot(200, [&, file_dialog] {
      QWidget* question = QApplication::activeModalWidget();
      if (question != nullptr && question != file_dialog) {
        asked = Save(question, out, "dialog-overwrite-question");
        question->close();
      }
      QTimer::singleShot(0, file_dialog, [file_dialog] { file_dialog->close(); });
    });
    QMetaObject::invokeMethod(file_dialog, "accept");
  });
  dialogs.ChooseSaveFile(session.catalogue.Text(Key::TableSaveFilter), work.path().toStdString(), "demo-flash2.bin", 1);
  ok = asked && ok;

  // The restore's question, as a real comparison against the simulated decoder's cable poses it:
  // a backup set, a few blocks and an EEPROM row changed since, and the plan over the JTAG page.
  sim::SimulatedDecoder decoder;
  sim::SimulatedTrapSource trap;
  session.parallel_port.SetIo(decoder.parallel_port());
  session.jtag.SetTrapSource(&trap);
  const std::string set = work.path().toStdString() + "/backup-set";
  {
    BackupRequest backup;
    backup.dir = set;
    SilentDialogs quiet;  // its closing box is not the picture
    OperationContext base = session.Context();
    OperationContext ctx{quiet, base.decisions, base.repaint, base.stop, base.clock, base.busy};
    ok = session.backup.Run(backup, ctx).ok() && ok;
  }
  decoder.WithMemories([](sim::DecoderMemories& m) {
    for (std::size_t at : {0x10004u, 0x50000u, 0x1F2345u}) m.flash1[at] ^= 0x5A;
    m.flash2[0x4100] ^= 0x01;
    m.eeprom[0x123] ^= 0xFF;
  });
  QtDecisions decisions(&window);
  decisions.SetCatalogue(&session.catalogue);
  session.host.decisions = &decisions;
  window.Pages()->setCurrentIndex(kPageFirmwareJtag);
  QTest::qWait(50);
  bool shot = false;
  QTimer::singleShot(200, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    // The dialog where it stands over the window at its default size.
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), dialog->grab());
    painter.end();
    shot = picture.save(out + "/dialog-restore-confirm.png");
    if (shot) std::cout << (out + "/dialog-restore-confirm.png").toStdString() << '\n';
    dialog->close();
  });
  {
    RestoreRequest restore;
    restore.dir = set;
    OperationContext ctx = session.Context();
    session.restore.Run(restore, ctx);  // answered with Cancel: nothing is written
  }
  session.host.decisions = nullptr;
  return ok && shot ? 0 : 1;
}
