// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QScrollBar>
#include <QComboBox>
#include <QtTest>

#include "session/session.h"
#include "support/fake_serial_port.h"
#include "support/fake_host.h"
#include "ui/log_view_widget.h"
#include "ui/terminal_page.h"

using namespace tevarro;

// Types into the terminal page as a user would, answers through a fake serial port, and checks the
// bytes sent, the log shown and the files saved. Each test builds its own Session and page or log
// view, while the fake host and port live on for the whole run. A log belongs to the session: the
// views only show it, so tests append to it directly and expect the widget to follow. Save dialogs
// are answered in advance through next_save.
class TerminalPageTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;
  testing::FakeSerialPort port_;

  HostServices Host() { return host_.Services(&port_); }

  static QList<QAction*> Entries(QMenu* menu) { return menu->actions(); }

 private Q_SLOTS:
  // Runs before each test function, because the dialogs shown and the bytes written would
  // otherwise carry over into the next test's counts. The host's directory is not emptied here.
  void init() {
    host_.dialogs.shown.clear();
    port_.written.clear();
  }

  void EnterSendsTheLineAndTheLogShowsCommandAndReply() {
    Session session(Host(), host_.dir.str());
    TerminalPage page(session);
    QTest::keyClicks(page.Input(), "%PR?");
    QTest::keyClick(page.Input(), Qt::Key_Return);
    // The page adds the two characters C2 to the typed line, and by default no line end follows
    // them.
    QCOMPARE(port_.written, std::vector<std::string>{"%PR?C2"});
    QCOMPARE(page.Input()->text(), QString());
    port_.Receive("$.PR\r");
    QCOMPARE(page.Log()->toPlainText(), QString("%PR?C2\n$.PR"));
    // Enter on an empty line sends nothing.
    QTest::keyClick(page.Input(), Qt::Key_Return);
    QCOMPARE(port_.written.size(), std::size_t{1});
  }

  // The line end chosen beside the command line goes out after the line; none by default.
  void TheLineEndingChoiceSendsTheRightBytes() {
    Session session(Host(), host_.dir.str());
    TerminalPage page(session);
    QComboBox* endings = page.LineEndingList();
    QCOMPARE(endings->count(), 4);
    QCOMPARE(endings->currentIndex(), 0);
    QCOMPARE(endings->currentText(), QString("Ninguno"));
    const std::vector<std::string> sent = {"%PR?C2", "%PR?C2\r", "%PR?C2\n", "%PR?C2\r\n"};
    for (int i = 0; i < 4; ++i) {
      port_.written.clear();
      endings->setCurrentIndex(i);
      QTest::keyClicks(page.Input(), "%PR?");
      QTest::keyClick(page.Input(), Qt::Key_Return);
      QCOMPARE(port_.written, std::vector<std::string>{sent[static_cast<std::size_t>(i)]});
      // Answers the command, so that the next round starts with no reply outstanding.
      port_.Receive("$.PR\r");
    }
  }

  // While a command waits for its reply the page stays usable and the next line goes out; the
  // other pages' operations are refused meanwhile, and a line typed while one of them runs stays
  // in the box.
  void ALineTypedBeforeTheReplyGoesOutAndABusyLinkKeepsTheLine() {
    Session session(Host(), host_.dir.str());
    TerminalPage page(session);
    QTest::keyClicks(page.Input(), "%PR?");
    QTest::keyClick(page.Input(), Qt::Key_Return);
    QVERIFY(session.work_tabs.Enabled());
    // The terminal holds the link while it waits, yet the second line below still goes out: the
    // hold keeps out other owners, not the terminal itself.
    QVERIFY(session.busy.HeldBy(BusyOwner::Terminal));
    QTest::keyClicks(page.Input(), "%EE?00010");
    QTest::keyClick(page.Input(), Qt::Key_Return);
    QCOMPARE(port_.written.size(), std::size_t{2});
    // One reply frees the link although two lines were sent.
    port_.Receive("$EE=FF\r");
    QVERIFY(!session.busy.Held());

    // Holds the link for another owner until the end of the scope, so the line entered next is
    // refused: the count of writes stays at two and the text stays in the box.
    BusyLease transfer(session.busy, BusyOwner::EepromTransfer);
    page.Input()->setText("%PR?");
    QTest::keyClick(page.Input(), Qt::Key_Return);
    QCOMPARE(port_.written.size(), std::size_t{2});
    QCOMPARE(page.Input()->text(), QString("%PR?"));
    QVERIFY(host_.dialogs.shown.back().message.Mentions(OwnText::LinksBusy));
  }

  void HistoryHexViewClearAndSavedMarks() {
    {
      // The inner scope destroys this session and its page before the next pair is built on the
      // same directory, which is how the history has to survive.
      Session session(Host(), host_.dir.str());
      TerminalPage page(session);
      for (const char* line : {"%PR?", "%DL?"}) {
        QTest::keyClicks(page.Input(), line);
        QTest::keyClick(page.Input(), Qt::Key_Return);
      }
    }
    // A new run recalls the lines of the last one with Up and Down.
    Session session(Host(), host_.dir.str());
    TerminalPage page(session);
    // An unfinished line, typed before the history is opened, has to come back at the end.
    QTest::keyClicks(page.Input(), "%E");
    QTest::keyClick(page.Input(), Qt::Key_Up);
    QCOMPARE(page.Input()->text(), QString("%DL?"));
    QTest::keyClick(page.Input(), Qt::Key_Up);
    QCOMPARE(page.Input()->text(), QString("%PR?"));
    // The first Down goes from "%PR?" back to "%DL?", the second leaves the history and restores
    // the "%E" that was being typed.
    QTest::keyClick(page.Input(), Qt::Key_Down);
    QTest::keyClick(page.Input(), Qt::Key_Down);
    QCOMPARE(page.Input()->text(), QString("%E"));

    // Appended straight to the log, so nothing is sent. The Sent kind is what later gives this
    // line its "> " mark, where the received one gets "< ".
    session.terminal_log.Append("%PR?C2", LogLineKind::Sent);
    port_.Receive("$.PR\r");
    page.HexViewBox()->setChecked(true);
    // Only the received line turns to hex: $ . P R and the carriage return are 24 2E 50 52 0D. The
    // text view leaves that last byte out.
    QCOMPARE(page.Log()->toPlainText(), QString("%PR?C2\n24 2E 50 52 0D"));
    page.HexViewBox()->setChecked(false);
    QCOMPARE(page.Log()->toPlainText(), QString("%PR?C2\n$.PR"));
    page.TimestampsBox()->setChecked(true);
    QVERIFY(page.Log()->toPlainText().contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  %PR\\?C2")));
    page.TimestampsBox()->setChecked(false);

    // The saved log is plain until its option is ticked.
    const auto path = host_.dir.path() / "t.txt";
    host_.dialogs.next_save = FileChoice{path.string(), 1};
    page.Log()->SaveAs();
    // The reply's own carriage return is kept and the file's CR LF follows it, hence two in a row.
    QCOMPARE(testing::ReadFileBytes(path), std::string("%PR?C2\r\n$.PR\r\r\n"));
    page.MarkDirectionBox()->setChecked(true);
    // The save choice is set again for the second save, which overwrites the same file.
    host_.dialogs.next_save = FileChoice{path.string(), 1};
    page.Log()->SaveAs();
    QCOMPARE(testing::ReadFileBytes(path), std::string("> %PR?C2\r\n< $.PR\r\r\n"));

    page.ClearButton()->click();
    QVERIFY(session.terminal_log.Lines().empty());
    QCOMPARE(page.Log()->toPlainText(), QString());
  }

  void PopupMenuHasItsThreeEntriesAndCopyNeedsASelection() {
    Session session(Host(), host_.dir.str());
    session.terminal_log.Append("%PR?C2");
    LogViewWidget view(session, session.terminal_log);
    // The caller owns the menu it gets, so a unique_ptr takes it.
    std::unique_ptr<QMenu> menu(view.CreatePopupMenu());
    const auto entries = Entries(menu.get());
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0]->text(), QString("Guardar como..."));
    QCOMPARE(entries[1]->text(), QString("Borrar"));
    QCOMPARE(entries[2]->text(), QString("Copiar"));
    QVERIFY(!entries[2]->isEnabled());

    view.selectAll();
    // Copy was disabled in the menu made before the selection, so a new menu is made after it. The
    // reset deletes the old menu, and the pointers in entries must not be used from here on.
    menu.reset(view.CreatePopupMenu());
    QVERIFY(Entries(menu.get())[2]->isEnabled());
    Entries(menu.get())[2]->trigger();
    QCOMPARE(host_.dialogs.clipboard, std::string("%PR?C2"));

    // Clearing from the view empties the session's log, not just the text on show.
    Entries(menu.get())[1]->trigger();
    QVERIFY(session.terminal_log.Lines().empty());
    QCOMPARE(view.toPlainText(), QString());
  }

  void SaveWritesEveryLineWithCrLfAndReportsAFailedWrite() {
    Session session(Host(), host_.dir.str());
    session.eeprom_log.Append("%EE?00010F1");
    session.eeprom_log.Append("$.EE\r");
    LogViewWidget view(session, session.eeprom_log);
    const auto path = host_.dir.path() / "log.txt";
    host_.dialogs.next_save = FileChoice{path.string(), 1};
    view.SaveAs();
    QCOMPARE(host_.dialogs.last_filter, session.catalogue.Text(Key::TextFileFilter));
    QCOMPARE(testing::ReadFileBytes(path), std::string("%EE?00010F1\r\n$.EE\r\r\n"));
    // No dialog after the good save, so the single error counted below comes from the failed one.
    QVERIFY(host_.dialogs.shown.empty());

    // The folder "missing" does not exist, so the file cannot be created.
    host_.dialogs.next_save = FileChoice{(host_.dir.path() / "missing" / "log.txt").string(), 1};
    view.SaveAs();
    QCOMPARE(host_.dialogs.shown.size(), std::size_t{1});
    QCOMPARE(host_.dialogs.shown[0].kind, std::string("error"));
  }

  void ManyLinesStayScrolledToTheEnd() {
    Session session(Host(), host_.dir.str());
    LogViewWidget view(session, session.firmware_log);
    // The small, visible view cannot hold the lines, so the scroll bar has a range and the
    // comparison with its maximum means something.
    view.resize(300, 200);
    view.show();
    for (int i = 0; i < 20000; ++i) session.firmware_log.Append("line " + std::to_string(i));
    QCOMPARE(view.blockCount(), 20000);
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
  }
};

QTEST_MAIN(TerminalPageTest)
#include "test_terminal_page.moc"
