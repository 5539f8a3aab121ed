// SPDX-License-Identifier: GPL-3.0-or-later
// The window while an operation holds the decoder's links: the stop button, the one control that
// takes input at a refresh point; the question when the window is closed; what stays readable.
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "session/session.h"
#include "shell/stop.h"
#include "support/fake_host.h"
#include "ui/jtag_page.h"
#include "ui/log_view_widget.h"
#include "ui/main_window.h"
#include "ui/picture_page.h"
#include "ui/status_box.h"
#include "ui/window_keep_alive.h"

using namespace tevarro;

namespace {

QPushButton* ButtonWithText(QMessageBox* box, const std::string& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == QString::fromStdString(text)) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

}  // namespace

class OperationControlsTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;

 private Q_SLOTS:
  void TheStopButtonIsThereOnlyWhileAnOperationRuns() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    StopFlag stop;
    TForm1 w(session);
    w.SetStopFlag(&stop);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QPushButton* button = w.StopButton();
    QVERIFY(!button->isVisible());

    QVERIFY(session.busy.TryTake(BusyOwner::Jtag));
    QVERIFY(button->isVisible() && button->isEnabled());
    QCOMPARE(button->text(), QString::fromStdString(session.catalogue.Own(OwnText::StopOperation)));
    QVERIFY(button->hasFocus());  // Space stops, as a click does
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(stop.Requested());
    QCOMPARE(button->text(), QString::fromStdString(session.catalogue.Own(OwnText::StoppingOperation)));
    QVERIFY(!button->isEnabled());

    session.busy.Release(BusyOwner::Jtag);
    QVERIFY(!button->isVisible());
    // The next operation starts without the old request.
    QVERIFY(session.busy.TryTake(BusyOwner::EepromTransfer));
    QVERIFY(!stop.Requested());
    QVERIFY(button->isEnabled());
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(stop.Requested());
    session.busy.Release(BusyOwner::EepromTransfer);
  }

  void ARefreshPointLetsInputReachOnlyTheStopControls() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    StopFlag stop;
    TForm1 w(session);
    w.SetStopFlag(&stop);
    w.Pages()->setCurrentIndex(kPagePicture);  // the page an operation leaves enabled
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* picture = qobject_cast<PicturePage*>(w.Page(kPagePicture));
    int picture_clicks = 0;
    connect(picture->ReadFileButton(), &QPushButton::clicked, [&picture_clicks] { ++picture_clicks; });
    WindowKeepAlive keep_alive;

    QVERIFY(session.busy.TryTake(BusyOwner::Jtag));
    // The clicks and keys arrive while the operation waits in one of its refresh points.
    QTimer::singleShot(0, [&] {
      QTest::mouseClick(picture->ReadFileButton(), Qt::LeftButton);
      QTest::keyClick(picture->ReadFileButton(), Qt::Key_Space);
    });
    keep_alive.ShowProgressNow();
    QCOMPARE(picture_clicks, 0);
    QVERIFY(!stop.Requested());

    QTimer::singleShot(0, [&] { QTest::keyClick(&w, Qt::Key_Escape); });
    keep_alive.ShowProgressNow();
    QVERIFY(stop.Requested());
    session.busy.Release(BusyOwner::Jtag);
    QVERIFY(session.busy.TryTake(BusyOwner::Jtag));
    QTimer::singleShot(0, [&] { QTest::mouseClick(w.StopButton(), Qt::LeftButton); });
    keep_alive.ShowProgressNow();
    QVERIFY(stop.Requested());
    session.busy.Release(BusyOwner::Jtag);

    // What was dropped stays dropped: nothing replays it once the operation has ended.
    QCoreApplication::processEvents();
    QCOMPARE(picture_clicks, 0);
    // Outside an operation the page takes its input as always.
    QTest::mouseClick(picture->ReadFileButton(), Qt::LeftButton);
    QCOMPARE(picture_clicks, 1);
  }

  void ClosingMidOperationAsksAndClosesOnceStopped() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    StopFlag stop;
    TForm1 w(session);
    w.SetStopFlag(&stop);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(session.busy.TryTake(BusyOwner::Jtag));

    w.close();
    QVERIFY(w.isVisible());
    QPointer<QMessageBox> question = w.CloseQuestion();
    QVERIFY(question != nullptr);
    QTest::mouseClick(ButtonWithText(question, session.catalogue.Own(OwnText::KeepWorking)), Qt::LeftButton);
    QTRY_VERIFY(question == nullptr);
    QVERIFY(w.isVisible());
    QVERIFY(!stop.Requested());

    w.close();
    question = w.CloseQuestion();
    QVERIFY(question != nullptr);
    QTest::mouseClick(ButtonWithText(question, session.catalogue.Own(OwnText::StopAndClose)), Qt::LeftButton);
    QVERIFY(stop.Requested());
    QTest::qWait(20);
    QVERIFY(w.isVisible());  // until the operation has reached its safe point
    session.busy.Release(BusyOwner::Jtag);
    QTRY_VERIFY(!w.isVisible());
    QVERIFY(w.LastSaveError().empty());
    QVERIFY(std::filesystem::exists(host_.dir.path() / "Tevarro.ini"));  // closed as always, settings saved
  }

  void WhatAnOperationReportsStaysReadable() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    TForm1 w(session);
    QVERIFY(session.busy.TryTake(BusyOwner::Jtag));
    QVERIFY(!w.JtagView()->isEnabled());
    const QList<QWidget*> reported = {w.JtagView()->findChild<StatusBox*>(), w.JtagView()->Log()};
    for (QWidget* widget : reported) {
      QVERIFY(widget != nullptr);
      QVERIFY(!widget->isEnabled());
      const QPalette p = widget->palette();
      for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::Base, QPalette::Window})
        QCOMPARE(p.color(QPalette::Disabled, role), p.color(QPalette::Active, role));
    }
    session.busy.Release(BusyOwner::Jtag);
  }
};

QTEST_MAIN(OperationControlsTest)
#include "test_operation_controls.moc"
