// SPDX-License-Identifier: GPL-3.0-or-later
// "Diagnóstico" on the simulated decoder, its serial side on a real pseudo-terminal: the dialog
// fills one row per check as the doctor runs, in the window's language, says how the run ended,
// and is worked from the keyboard. TEVARRO_SHOTS=DIR also saves its pictures there.
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"
#include "session/session.h"
#include "sim/fault_switches.h"
#include "sim/simulated_decoder.h"
#include "support/fakes.h"
#include "ui/configuration_page.h"
#include "ui/doctor_dialog.h"
#include "ui/main_window.h"

using namespace tevarro;

namespace {

// A session of the windowed program on its own simulated decoder, the configured port being the
// decoder's pseudo-terminal.
struct Bench {
  explicit Bench(const char* fault = nullptr, int language = 0) {
    if (fault != nullptr) {
      sim::SimulatorFaults faults;
      std::string why;
      if (!sim::ApplyFaultSwitch(fault, faults, why)) qFatal("%s", why.c_str());
      sim::SetFaults(decoder, faults);
    }
    testing::CopyShippedData(dir.path());
    testing::WriteFileBytes(dir.path() / "Tevarro.ini",
                            "[TForm1]\r\nIdioma0=Castellano\r\nIdioma1=English\r\nIdioma=" + std::to_string(language) +
                                "\r\n");
    std::string error;
    path = decoder.StartSerial(error);
    if (path.empty()) qFatal("%s", error.c_str());
    HostServices h;
    h.dialogs = &dialogs;
    h.decisions = &decisions;
    h.timers = &timers;
    h.clock = &clock;
    h.serial_port = &port;
    h.port_io = &decoder.parallel_port();
    session = std::make_unique<Session>(h, dir.str());
    session->Start(OfflineStart(std::vector<SerialPortInfo>{{path, ""}}));
    session->configuration.EnterPortName(path);
  }
  ~Bench() { session.reset(); }

  testing::FakeDialogs dialogs;
  testing::FakeDecisions decisions{dialogs};
  QtTimerFactory timers;
  SystemClock clock;
  testing::TempDir dir;
  sim::SimulatedDecoder decoder;
  std::string path;
  QtSerialPort port;
  std::unique_ptr<Session> session;
};

QStringList Column(const QTableWidget* table, int column) {
  QStringList texts;
  for (int r = 0; r < table->rowCount(); ++r) texts << table->item(r, column)->text();
  return texts;
}

void SaveShot(QWidget* widget, const QString& name) {
  const QByteArray dir = qgetenv("TEVARRO_SHOTS");
  if (dir.isEmpty()) return;
  QVERIFY(widget->grab().save(QString::fromUtf8(dir) + "/" + name + ".png"));
}

// Every sentence is shown whole in its cell: nothing cut off at the default size.
void EverySentenceFits(const QTableWidget* table) {
  for (int r = 0; r < table->rowCount(); ++r) {
    const QTableWidgetItem* item = table->item(r, 2);
    const QRect cell = table->visualItemRect(item);
    const QRect needed = table->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 8, 10000),
                                                           Qt::TextWordWrap, item->text());
    QVERIFY2(needed.height() <= cell.height(), qPrintable(item->text()));
  }
  QVERIFY(!table->horizontalScrollBar()->isVisible());
}

}  // namespace

class DoctorDialogTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void TheHealthyDecoderPassesEveryCheckRowByRow() {
    Bench bench;
    QVERIFY(bench.port.IsOpen());
    DoctorDialog dialog(*bench.session);
    QSignalSpy finished(&dialog, &DoctorDialog::Finished);
    // What the rows show as the doctor goes: each verdict column as a row starts.
    QStringList seen;
    QTableWidget* table = dialog.Table();
    connect(table->model(), &QAbstractItemModel::dataChanged, [&] {
      const QString now = Column(table, 1).join('|');
      if (seen.isEmpty() || seen.back() != now) seen << now;
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(finished.wait(20000));

    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Diagnóstico del banco"));
    QCOMPARE(Column(table, 0), (QStringList{"Puerto serie", "Monitor de servicio", "Puerto paralelo",
                                            QString::fromUtf8("Identificación JTAG"), "Cadena JTAG",
                                            QString::fromUtf8("Enlace de depuración")}));
    QCOMPARE(Column(table, 1), QStringList(6, "bien"));
    QCOMPARE(table->item(3, 2)->text(), QString::fromUtf8("Las 16 lecturas de identificación dieron 2D4CD041: un STi5510."));
    QVERIFY(table->item(0, 2)->text().startsWith(QString::fromStdString(bench.path)));
    QCOMPARE(dialog.Summary()->text(), QString::fromUtf8("Ninguna comprobación ha fallado."));
    // The rows were filled one after the other: the first one running while the rest waited.
    QVERIFY(seen.contains("en curso|pendiente|pendiente|pendiente|pendiente|pendiente"));
    QVERIFY(seen.contains("bien|bien|bien|en curso|pendiente|pendiente"));
    QVERIFY(!bench.session->busy.Held());
    QVERIFY(bench.dialogs.shown.empty());

    EverySentenceFits(table);
    SaveShot(&dialog, "doctor-healthy");
  }

  void TdoStuckHighFailsTheIdentificationAndSaysWhatToDo() {
    Bench bench("tdo-stuck-high");
    DoctorDialog dialog(*bench.session);
    QSignalSpy finished(&dialog, &DoctorDialog::Finished);
    dialog.show();
    QVERIFY(finished.wait(20000));
    QTableWidget* table = dialog.Table();
    QCOMPARE(Column(table, 1), (QStringList{"bien", "bien", "bien", "fallo", "omitida", "omitida"}));
    QCOMPARE(table->item(3, 2)->text(),
             QString::fromUtf8("TDO atascado en alto: las 16 lecturas dieron FFFFFFFF; el decodificador está apagado, "
                               "el cable no está en el conector JTAG o está en otro puerto."));
    QCOMPARE(table->item(4, 2)->text(),
             QString::fromUtf8("No comprobado: antes ha fallado jtag.idcode; arregle eso primero."));
    QCOMPARE(dialog.Summary()->text(),
             QString::fromUtf8("Han fallado 1 de 6 comprobaciones: siga lo que dice cada una, en orden."));
    EverySentenceFits(table);
    // The rows as the command line prints them, for whoever the technician asks for help.
    dialog.CopyButton()->click();
    const QStringList copied = QString::fromStdString(bench.dialogs.clipboard).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(copied.size(), 6);
    QCOMPARE(copied[3], QString::fromUtf8("jtag.idcode\tfail\tTDO atascado en alto: las 16 lecturas dieron FFFFFFFF; el "
                                          "decodificador está apagado, el cable no está en el conector JTAG o está "
                                          "en otro puerto."));
    QVERIFY(copied[5].startsWith("jtag.link\tskipped\t"));
    SaveShot(&dialog, "doctor-tdo-stuck-high");
  }

  void InEnglishWhenTheSettingsSaySo() {
    Bench bench("lpt-dead", 1);
    DoctorDialog dialog(*bench.session);
    QSignalSpy finished(&dialog, &DoctorDialog::Finished);
    dialog.show();
    QVERIFY(finished.wait(20000));
    QTableWidget* table = dialog.Table();
    QCOMPARE(dialog.windowTitle(), QString("Bench diagnosis"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("Result"));
    QCOMPARE(Column(table, 1), (QStringList{"ok", "ok", "failed", "skipped", "skipped", "skipped"}));
    QVERIFY(table->item(2, 2)->text().startsWith("Simulated decoder (demonstration), at 0378: the data register reads FF whatever"));
    QCOMPARE(dialog.Summary()->text(), QString("1 of 6 checks failed: follow what each says, in order."));
    QCOMPARE(dialog.CloseButton()->text(), QString("&Close"));
    EverySentenceFits(table);
    SaveShot(&dialog, "doctor-lpt-dead-english");
  }

  void TheKeyboardRunsItAgainStopsItAndClosesIt() {
    Bench bench;
    DoctorDialog dialog(*bench.session);
    QSignalSpy finished(&dialog, &DoctorDialog::Finished);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(finished.wait(20000));
    QVERIFY(dialog.CloseButton()->isDefault());
    QVERIFY(!dialog.StopButton()->isEnabled());
    // Alt+R runs it again, with the stop button under the keyboard; Space on it once the first
    // check has ended leaves the rest skipped.
    QTableWidget* table = dialog.Table();
    bool armed = true;
    connect(table->model(), &QAbstractItemModel::dataChanged, &dialog, [&] {
      if (!armed || !dialog.running() || table->item(0, 1)->text() != "bien") return;
      armed = false;
      QCOMPARE(dialog.focusWidget(), dialog.StopButton());
      QTest::keyClick(dialog.focusWidget(), Qt::Key_Space);
    });
    QTest::keyClick(&dialog, Qt::Key_R, Qt::AltModifier);
    QVERIFY(finished.wait(20000));
    QVERIFY(!armed);
    QCOMPARE(Column(dialog.Table(), 1).count("omitida"), 5);
    QCOMPARE(dialog.Summary()->text(), QString::fromUtf8("Diagnóstico detenido."));
    QVERIFY(!bench.session->busy.Held());
    // Esc closes it once nothing runs.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
  }

  // In the whole window at its first-start size (which the dialog fits in): the run disables the work pages,
  // "Configuración" among them, and the dialog's stop button stays live.
  void TheConfigurationPageOpensItAndItsStopStaysLiveWhileTheRunHoldsThePages() {
    OpenFromTheWindow(nullptr, "bien", "doctor-window-healthy");
    OpenFromTheWindow("tdo-stuck-high", "fallo", "doctor-window-tdo-stuck-high");
  }

 private:
  void OpenFromTheWindow(const char* fault, const QString& idcode_verdict, const QString& shot) {
    Bench bench(fault);
    TForm1 window(*bench.session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Pages()->setCurrentIndex(kPageConfiguration);
    auto* page = qobject_cast<ConfigurationPage*>(window.Page(kPageConfiguration));
    QVERIFY(page != nullptr);
    QCOMPARE(page->DoctorButton()->text(), QString::fromUtf8("Diagnóstico"));
    page->DoctorButton()->click();
    auto* dialog = window.findChild<DoctorDialog*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->width() <= window.width() && dialog->height() <= window.height());
    int live_checks = 0;
    connect(dialog->Table()->model(), &QAbstractItemModel::dataChanged, dialog, [&] {
      if (!dialog->running()) return;
      QVERIFY(!page->isEnabled());
      QVERIFY(dialog->StopButton()->isEnabled());
      ++live_checks;
    });
    QSignalSpy finished(dialog, &DoctorDialog::Finished);
    QVERIFY(finished.wait(20000));
    QVERIFY(live_checks > 0);
    QVERIFY(page->isEnabled());
    QCOMPARE(dialog->Table()->item(3, 1)->text(), idcode_verdict);
    EverySentenceFits(dialog->Table());
    if (!qgetenv("TEVARRO_SHOTS").isEmpty()) {
      // The offscreen platform composes no windows: the dialog is laid over the window where a
      // window manager would centre it.
      QPixmap picture = window.grab();
      QPainter painter(&picture);
      const QRect at(QPoint((picture.width() - dialog->width()) / 2, (picture.height() - dialog->height()) / 2),
                     dialog->size());
      painter.drawPixmap(at.topLeft(), dialog->grab());
      painter.setPen(QPen(Qt::darkGray, 2));
      painter.drawRect(at.adjusted(-1, -1, 0, 0));
      painter.end();
      QVERIFY(picture.save(QString::fromUtf8(qgetenv("TEVARRO_SHOTS")) + "/" + shot + ".png"));
    }
    QPointer<DoctorDialog> gone(dialog);
    dialog->CloseButton()->click();
    QTRY_VERIFY(gone.isNull());
  }
};

QTEST_MAIN(DoctorDialogTest)
#include "test_doctor_dialog.moc"
