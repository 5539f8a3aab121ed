// SPDX-License-Identifier: GPL-3.0-or-later
// A log view as the window draws it: a note repeated in a row is one line whose count is
// updated in place, and the line after it starts a line of its own.
#include <QTextBlock>
#include <QtTest>

#include "session/session.h"
#include "support/fake_host.h"
#include "ui/log_view_widget.h"

using namespace tevarro;

class LogViewWidgetTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;

 private Q_SLOTS:
  void ARepeatedNoteIsOneLineWithItsCount() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    LogViewWidget view(session, session.firmware_log);
    session.firmware_log.Append(Key::OpeningLpt);
    const Message failure = Message(Key::ErrorAtPosition) + "0" + Key::CorrectingTheError;
    for (int i = 0; i < 100; ++i) session.firmware_log.Append(failure);
    QCOMPARE(view.blockCount(), 2);
    QCOMPARE(view.document()->lastBlock().text(),
             QString::fromUtf8("Error en la posición 0. Continuo la transmisión corrigiendo el error... (100 veces)"));
    session.firmware_log.Append(Key::ClosingLpt);
    QCOMPARE(view.blockCount(), 3);
    QCOMPARE(view.document()->lastBlock().text(), QString::fromStdString(session.catalogue.Text(Key::ClosingLpt)));
    // Drawn again from the log (a display option changed), it reads the same.
    const QString before = view.toPlainText();
    view.SetDisplay(LogViewWidget::Display{});
    QCOMPARE(view.toPlainText(), before);
  }
};

QTEST_MAIN(LogViewWidgetTest)
#include "test_log_view_widget.moc"
