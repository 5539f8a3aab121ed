// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QTabWidget>
#include <QAbstractButton>
#include <QComboBox>
#include <QHash>
#include <QtTest>

#include "session/session.h"
#include "support/fake_host.h"
#include "ui/about_page.h"
#include "ui/main_window.h"
#include "ui/scrolling_credits.h"

using namespace tevarro;

class MainWindowTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;

  HostServices Host() { return host_.Services(); }

 private Q_SLOTS:
  void PagesAreInTabOrderWithTheirCaptions() {
    Session session(Host(), host_.dir.str());
    session.Start();
    TForm1 w(session);
    QCOMPARE(w.Pages()->count(), 8);
    QCOMPARE(w.windowTitle(), QString("Tevarro v4.0 (FINAL)"));
    const Key keys[] = {
        Key::EepromPage, Key::FirmwarePage, Key::JtagPage, Key::TerminalPage, Key::TuningPage,
        Key::PicturePage, Key::ConfigurationPage, Key::AboutPage};
    for (int i = 0; i < 8; ++i)
      QCOMPARE(w.Pages()->tabText(i), QString::fromStdString(session.catalogue.Text(keys[i])));
  }

  void OneEnableUndoesSeveralDisablesAndImagenStaysUsable() {
    Session session(Host(), host_.dir.str());
    session.Start();
    TForm1 w(session);
    // Every control's state before, so that enabling again gives back exactly what was enabled.
    const QList<QWidget*> controls = w.findChildren<QWidget*>();
    QHash<QWidget*, bool> before;
    for (QWidget* c : controls) before.insert(c, c->isEnabled());
    // Disabled twice and enabled once further down: the gate must not count calls, or the single
    // enable would leave the controls disabled.
    session.work_tabs.DisableWorkTabs();
    session.work_tabs.DisableWorkTabs();
    for (int i = 0; i < kNumPages; ++i) {
      const bool usable = i == kPagePicture;
      for (QWidget* c : w.Page(static_cast<PageIndex>(i))->findChildren<QAbstractButton*>()) {
        // The window is never shown here, so isVisible would be false throughout. isVisibleTo asks
        // whether the button would appear if its page did, and buttons hidden on purpose are
        // skipped.
        if (!qobject_cast<QAbstractButton*>(c)->isVisibleTo(w.Page(static_cast<PageIndex>(i)))) continue;
        // On the picture page a button keeps its earlier state, so one that was already disabled
        // must stay so (true && false is false). On the other pages the expected state is
        // disabled.
        QVERIFY2(c->isEnabled() == (usable && before.value(c)), qPrintable(c->objectName() + " on page " + QString::number(i)));
      }
      for (QWidget* c : w.Page(static_cast<PageIndex>(i))->findChildren<QComboBox*>()) QVERIFY(c->isEnabled() == (usable && before.value(c)));
    }
    // The tab strip itself stays usable: a gated page can still be shown.
    w.Pages()->setCurrentIndex(kPageEeprom);
    QCOMPARE(w.Pages()->currentIndex(), int(kPageEeprom));
    session.work_tabs.EnableWorkTabs();
    for (QWidget* c : controls) QCOMPARE(c->isEnabled(), before.value(c));
  }

  void StartsAtTheRestoredSizeButRefusesSmallerSizesOnceVisible() {
    Session session(Host(), host_.dir.str());
    // 736 is under the 756 minimum on purpose: a restored size is honoured at the start, and the
    // limit applies to later resizes.
    session.settings.WindowWidth = 736;
    session.settings.WindowHeight = 657;
    session.Start();
    TForm1 w(session);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(736, 657));
    w.resize(740, 657);  // still below 756: refused
    QTest::qWait(20);
    QCOMPARE(w.width(), 736);
    w.resize(800, 600);
    QTest::qWait(20);
    QCOMPARE(w.size(), QSize(800, 600));
    // Below 756 x 570 the window never goes, whether the request is clamped or refused.
    w.resize(755, 600);
    // The wait runs the event loop, so a late answer from the window system to the resize is seen
    // before the size is checked.
    QTest::qWait(20);
    QVERIFY(w.width() >= 756);
    w.resize(800, 569);
    QTest::qWait(20);
    QVERIFY(w.height() >= 570);
    w.resize(756, 570);
    QTest::qWait(20);
    QCOMPARE(w.size(), QSize(756, 570));
  }

  void CreditsScrollOnlyWhileTheAboutPageIsVisible() {
    Session session(Host(), host_.dir.str());
    session.Start();
    TForm1 w(session);
    w.Pages()->setCurrentIndex(kPageEeprom);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.About()->Credits()->Animating());
    w.Pages()->setCurrentIndex(kPageAbout);
    QVERIFY(w.About()->Credits()->Animating());
    // A steady step: the animation runs on a precise timer, like every timer of the program.
    auto* step = w.About()->Credits()->findChild<QTimer*>();
    QVERIFY(step != nullptr);
    QCOMPARE(step->timerType(), Qt::PreciseTimer);
    int first = w.About()->Credits()->Offset();
    // The offset moves on timer ticks, which need the event loop, so the test polls instead of
    // comparing at once.
    QTRY_VERIFY(w.About()->Credits()->Offset() != first);
    w.Pages()->setCurrentIndex(kPageTerminal);
    QVERIFY(!w.About()->Credits()->Animating());
  }

  void ClosingSavesTheSettingsAndStillClosesWhenTheyCannotBeWritten() {
    {
      Session session(Host(), host_.dir.str());
      session.Start();
      TForm1 w(session);
      w.show();
      w.Pages()->setCurrentIndex(kPageTerminal);
      QVERIFY(w.close());
      QVERIFY(w.LastSaveError().empty());
    }
    std::string saved = testing::ReadFileBytes(host_.dir.path() / "Tevarro.ini");
    // The literal is split because a hex escape takes in all hex digits that follow it, and the
    // "a" of "aActiva" would be read as part of the number.
    QVERIFY(saved.find("Pesta\xC3\xB1" "aActiva") == std::string::npos);  // Windows-1252, not UTF-8
    // The saved value is the tab's index counted from 0: EEPROM, firmware, JTAG, then terminal at
    // 3.
    QVERIFY(saved.find("Pesta\xF1" "aActiva=3") != std::string::npos);

    // The folder does not exist, so the settings file cannot be written on closing.
    Session session(Host(), host_.dir.str() + "no-such-folder/");
    session.Start();
    TForm1 w(session);
    w.show();
    // Drops what was shown while starting, so that the one dialog counted below comes from
    // close().
    host_.dialogs.shown.clear();
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QVERIFY(!w.LastSaveError().empty());
    QCOMPARE(host_.dialogs.shown.size(), std::size_t(1));
    QCOMPARE(host_.dialogs.shown[0].kind, std::string("error"));
  }

  void ViewsAreInitialisedOnFirstActivationOnly() {
    Session session(Host(), host_.dir.str());
    session.Start();
    TForm1 w(session);
    w.show();
    w.activateWindow();
    QTRY_VERIFY(w.ViewsInitialised());
    QCOMPARE(w.About()->VersionLabel()->palette().color(QPalette::WindowText), QColor(153, 51, 51));

    // Coming back from another window (a dialog, the search window) must not refill the grid.
    session.eeprom_image.SetRowText(0, "00112233445566778899AABBCCDDEEFF");
    QWidget other;
    other.show();
    other.activateWindow();
    // The window must really lose activation first, otherwise the call that follows would cause no
    // second activation and the test would prove nothing.
    QTRY_VERIFY(other.isActiveWindow());
    w.activateWindow();
    QTRY_VERIFY(w.isActiveWindow());
    QCOMPARE(session.eeprom_image.RowText(0), std::string("00112233445566778899AABBCCDDEEFF"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
