// SPDX-License-Identifier: GPL-3.0-or-later
// A message whose reason is a message of its own is shown wholly in one language: the dialog that
// once read "Otro programa está usando el puerto serie "/dev/ttyS0" did not accept the new
// settings: The serial port /dev/ttyS0. Cierre ese programa..." now reads in Spanish, and after a
// change of language wholly in English.
#include <QMessageBox>
#include <QtTest>

#include "session/session.h"
#include "support/fake_host.h"
#include "support/fake_serial_port.h"
#include "ui/qt_dialogs.h"

using namespace tevarro;

namespace {

// Another program takes the port while it is open: new line settings reopen it, as the Qt port
// does, and the reopen is refused, which leaves the port closed.
class HeldPort final : public testing::FakeSerialPort {
 public:
  bool Configure(const SerialParameters& p, Message& error) override {
    if (p.baud == parameters.baud) return true;
    Close();
    OpenError held;
    held.reason = OpenFailure::InUse;
    held.device = p.port_name;
    error = OpenFailureText(held);
    return false;
  }
};

// The text of the error box the window shows while action runs.
QString ErrorBoxText(const std::function<void()>& action) {
  QString shown;
  QTimer::singleShot(0, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  action();
  return shown;
}

}  // namespace

class OneLanguagePerMessageTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;

 private Q_SLOTS:
  void ARefusedReconfigurationReadsInTheChosenLanguage() {
    testing::WriteFileBytes(host_.dir.str() + "Tevarro.ini",
                            "[TForm1]\r\nIdioma0=Castellano\r\nIdioma1=English\r\nIdioma=0\r\n");
    testing::WriteFileBytes(host_.dir.str() + "Castellano.ini", "[Castellano]\r\nLocale=es\r\n");
    testing::WriteFileBytes(host_.dir.str() + "English.ini", "[English]\r\nLocale=en\r\n");
    HeldPort port;
    QtDialogs dialogs;
    HostServices host = host_.Services(&port);
    host.dialogs = &dialogs;
    Session session(host, host_.dir.str());
    dialogs.SetCatalogue(&session.catalogue);
    session.Start();
    QVERIFY(port.IsOpen());

    QCOMPARE(ErrorBoxText([&] { session.configuration.ChooseSpeed(9); }),
             QString::fromUtf8("El puerto serie \"/dev/ttyS0\" no ha aceptado los nuevos parámetros: Otro programa "
                               "está usando el puerto serie /dev/ttyS0. Cierre ese programa (un terminal, un gestor "
                               "de módems) y vuelva a elegir el puerto."));

    session.configuration.ChooseLanguage(1);
    session.configuration.ChoosePort(0);  // the other program has let it go
    QVERIFY(port.IsOpen());
    QCOMPARE(ErrorBoxText([&] { session.configuration.ChooseSpeed(8); }),
             QString("The serial port \"/dev/ttyS0\" did not accept the new settings: The serial port /dev/ttyS0 is "
                     "in use by another program. Close that program (a terminal, a modem manager) and choose the "
                     "port again."));
    dialogs.SetCatalogue(nullptr);
  }
};

QTEST_MAIN(OneLanguagePerMessageTest)
#include "test_one_language_per_message.moc"
