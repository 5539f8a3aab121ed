// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes a peer controls, as the window shows them: control characters escaped in the logs, markup
// in a message shown as written, the saved log as it came.
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

#include "session/session.h"
#include "support/fake_host.h"
#include "support/fake_serial_port.h"
#include "ui/log_view_widget.h"
#include "ui/qt_dialogs.h"
#include "ui/terminal_page.h"

using namespace tevarro;

// Feeds a peer's control bytes and markup to the window and compares what is displayed with what
// arrived. In the log test a typed command and the fake port's reply fill one session log, which
// is then checked twice: as the widget's text and as the saved file. The box test reads and closes
// its own modal dialog from a queued callback.
class SafeDisplayTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;
  testing::FakeSerialPort port_;

 private Q_SLOTS:
  void TheTerminalLogShowsControlBytesEscapedAndSavesThemAsTheyCame() {
    Session session(host_.Services(&port_), host_.dir.str());
    TerminalPage page(session);
    QTest::keyClicks(page.Input(), "%PR?");
    QTest::keyClick(page.Input(), Qt::Key_Return);
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the embedded NUL; a plain literal converted to
    // std::string would end there.
    const std::string reply = "$.PR\x1B]0;owned\x07\x1B[2J\0!\r$.EE=00 written\r"s;
    port_.Receive(reply);
    // The carriage return in mid-line shows as an escape, the closing one not at all.
    QCOMPARE(page.Log()->toPlainText(), QString("%PR?C2\n$.PR\\x1B]0;owned\\x07\\x1B[2J\\x00!\\x0D$.EE=00 written"));
    QCOMPARE(page.Log()->blockCount(), 2);

    const auto path = host_.dir.path() / "t.txt";
    host_.dialogs.next_save = FileChoice{path.string(), 1};
    page.Log()->SaveAs();
    QCOMPARE(testing::ReadFileBytes(path), "%PR?C2\r\n" + reply + "\r\n");
  }

  void AMessageBoxShowsMarkupAsWritten() {
    QtDialogs dialogs;
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    // Queued before ShowError, which does not return until the box is accepted.
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = box->text();
        format = box->textFormat();
        box->accept();
      }
    });
    dialogs.ShowError(Message(OwnText::FileCannotOpen, {"<h1>big</h1>.bin", "No such file or directory"}));
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(shown.contains("<h1>big</h1>.bin"));
  }
};

QTEST_MAIN(SafeDisplayTest)
#include "test_safe_display.moc"
