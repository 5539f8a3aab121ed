// tevarro-progress-screenshots: pictures of what the window shows while it works and when it asks,
// on the simulated decoder: a JTAG flash send half way (its status and log), the question of a
// flash block that failed, the offer to open an EEPROM file in the format that reads it, and the
// closing box of a verify. Runs on any Qt platform (the offscreen one needs no display).
//
//   tevarro-progress-screenshots OUTDIR [--language INDEX] [--suffix TEXT]
#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <iostream>

#include "assembly/program_assembly.h"
#include "platform/qt_timer.h"
#include "session/session.h"
#include "shell/data_dir.h"
#include "shell/stop.h"
#include "ui/eeprom_page.h"
#include "ui/main_window.h"
#include "ui/qt_decisions.h"
#include "ui/qt_dialogs.h"
#include "ui/window_keep_alive.h"

namespace {

using namespace tevarro;

bool Save(QWidget* widget, const QString& path) {
  if (!widget->grab().save(path)) {
    std::cerr << "tevarro-progress-screenshots: cannot write " << path.toStdString() << '\n';
    return false;
  }
  std::cout << path.toStdString() << '\n';
  return true;
}

bool CopyDir(const QString& from, const QString& to) {
  QDir source(from);
  for (const QString& f : source.entryList(QDir::Files))
    if (!QFile::copy(source.filePath(f), to + "/" + f)) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption language("language", "Show the language at INDEX of the language list.", "INDEX");
  QCommandLineOption suffix("suffix", "Append TEXT to every file name.", "TEXT");
  parser.addOptions({language, suffix});
  parser.addPositionalArgument("outdir", "Folder for the PNG files.");
  parser.process(app);
  if (parser.positionalArguments().size() != 1) parser.showHelp(2);
  const QString out = parser.positionalArguments().first();
  const QString tail = parser.value(suffix);
  if (!QDir().mkpath(out)) return 1;
  auto name = [&](const char* base) { return out + "/" + base + tail + ".png"; };

  QTemporaryDir work;
  const QString source = QString::fromStdString(ProgramDir()) + "/INIs";
  if (!work.isValid() || !CopyDir(source, work.path())) return 1;
  QFile settings(work.path() + "/Tevarro.ini");
  if (parser.isSet(language) && settings.open(QIODevice::Append)) {
    settings.write(("Idioma=" + parser.value(language) + "\r\n").toLatin1());
    settings.close();
  }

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
  options.data = LocateProgramData(NormaliseDir(work.path().toStdString()), ProgramDir()).folders;
  options.program_dir = ProgramDir();
  options.serial = SerialUse::Settings;
  options.parallel = true;
  options.simulate = true;
  options.faults = {"failing-erases:1"};  // the first block of the send fails once
  options.session_started = [&](Session& session) {
    dialogs.SetCatalogue(&session.catalogue);
    decisions.SetCatalogue(&session.catalogue);
  };
  ProgramAssembly program(options, host);
  if (!program.Assemble()) {
    std::cerr << "tevarro-progress-screenshots: " << Render(program.error(), program.catalogue()) << '\n';
    return 1;
  }
  Session& session = program.session();
  TForm1 window(session);
  window.SetDemonstration(true);
  window.SetStopFlag(&stop);
  dialogs.SetParent(&window);
  decisions.SetParent(&window);
  window.resize(736, 657);  // the first-run size
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  QTest::qWait(200);

  // Every box that comes up is photographed under the next name asked for, then answered: Retry
  // for a failed block, Yes for the format offer, OK otherwise.
  std::deque<QString> box_names;
  bool ok = true;
  QPointer<QMessageBox> last_box;  // a box's address is reused by the next one once it is gone
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box == last_box) return;
    last_box = box;
    if (!box_names.empty()) {
      ok = Save(box, box_names.front()) && ok;
      box_names.pop_front();
    }
    for (QMessageBox::StandardButton b : {QMessageBox::Retry, QMessageBox::Yes, QMessageBox::Ok}) {
      if (QAbstractButton* button = box->button(b)) {
        QTimer::singleShot(0, button, &QAbstractButton::click);
        return;
      }
    }
    QAbstractButton* any = box->defaultButton() != nullptr ? box->defaultButton() : box->buttons().value(0);
    if (any != nullptr) QTimer::singleShot(0, any, &QAbstractButton::click);
  });
  watcher.start(100);

  // A firmware sent by JTAG into flash 2: the question of its failing first block, then the
  // page half way through.
  window.Pages()->setCurrentIndex(kPageFirmwareJtag);
  QTest::qWait(50);
  bool mid_shot = false;
  const int mid = session.jtag.display.changed.Connect([&] {
    const JtagDisplay& d = session.jtag.display;
    if (mid_shot || d.progress_max == 0 || d.progress * 5 < d.progress_max * 2) return;
    mid_shot = true;
    ok = Save(&window, name("progress-jtag-send-midway")) && ok;
  });
  JtagSendRequest send;
  send.source = JtagSource::File;
  send.address = 0x60000000;
  std::vector<std::uint8_t> firmware(0x40000);
  for (std::size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 7));
  send.data = firmware;
  box_names = {name("progress-block-failure-question"), name("progress-jtag-send-done")};
  OperationContext ctx = session.Context();
  session.jtag_transfers.Send(send, ctx);
  session.jtag.display.changed.Disconnect(mid);
  ok = mid_shot && ok;

  window.Pages()->setCurrentIndex(kPageEeprom);
  // The EEPROM page half way through a read, its status and log readable.
  bool read_shot = false;
  const int read_mid = session.eeprom_transfer.status_changed.Connect([&] {
    const EepromStatus& s = session.eeprom_transfer.status();
    if (read_shot || s.progress < 50) return;
    read_shot = true;
    ok = Save(&window, name("progress-eeprom-read-midway")) && ok;
  });
  window.EepromView()->ButtonAt(EepromPage::kReceive)->click();
  for (int i = 0; i < 300 && session.busy.Held(); ++i) QTest::qWait(100);
  QTest::qWait(300);
  session.eeprom_transfer.status_changed.Disconnect(read_mid);
  ok = read_shot && ok;
  // "Verificar" against the decoder after changing one cell: its one closing box.
  session.eeprom_image.SetCell(0x235, session.eeprom_image.Cell(0x235) == "00" ? "01" : "00");
  box_names = {name("progress-verify-summary")};
  window.EepromView()->ButtonAt(EepromPage::kVerify)->click();
  for (int i = 0; i < 300 && !box_names.empty(); ++i) QTest::qWait(100);
  QTest::qWait(300);
  ok = box_names.empty() && ok;
  // A raw EEPROM dump opened under the default (Tevarro text) entry.
  const QString raw_path = work.path() + "/decoder-eeprom.bin";
  QFile raw(raw_path);
  if (!raw.open(QIODevice::WriteOnly)) return 1;
  QByteArray bytes(2048, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  raw.write(bytes);
  raw.close();
  box_names = {name("progress-format-fallback-question")};
  session.eeprom_files.Load(raw_path.toStdString(), EepromFileFormat::TevarroText);

  // A boot loader that never lets go of Busy: the failures counted on one line, the final message
  // naming the likely cause, and the error count still shown.
  window.Pages()->setCurrentIndex(kPageFirmwareParallel);
  session.settings.RetardoBusy = 50;
  sim::BootLoaderFaults stuck;
  stuck.stuck_busy = true;
  program.simulator()->SetBootLoaderFaults(stuck);
  bool upload_done = false;
  const int upload_end =
      session.firmware_upload.finished.Connect([&](const FirmwareUploadResult&) { upload_done = true; });
  box_names = {name("progress-stuck-busy-message")};
  FirmwareUploadRequest upload = UploadRequestFromSettings(session.settings, std::vector<std::uint8_t>(3000, 0x5A));
  OperationContext upload_ctx = session.Context();
  session.firmware_upload.Start(upload, upload_ctx);
  for (int i = 0; i < 600 && !upload_done; ++i) QTest::qWait(100);
  QTest::qWait(300);
  session.firmware_upload.finished.Disconnect(upload_end);
  ok = upload_done && box_names.empty() && Save(&window, name("progress-stuck-busy-page")) && ok;
  watcher.stop();
  program.Finish();
  return ok ? 0 : 1;
}
