// SPDX-License-Identifier: GPL-3.0-or-later
// The "Eeprom" page on the offscreen platform, talking to the simulated decoder through a
// pseudo-terminal.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QPushButton>
#include <QMessageBox>
#include <QTableView>
#include <QToolButton>
#include <QFontDatabase>
#include <QtTest>
#include <algorithm>

#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"
#include "shell/hex.h"
#include "session/session.h"
#include "sim/simulated_decoder.h"
#include "support/fake_serial_port.h"
#include "support/fakes.h"
#include "ui/eeprom_fields_page.h"
#include "ui/eeprom_grid_model.h"
#include "ui/eeprom_page.h"

using namespace tevarro;

// Drives an EepromPage through its buttons, grid and field boxes, then checks what reached the
// session's image, the grid model and the recorded dialogs. Two tests run real transfers against a
// simulated decoder over a serial port, one feeds replies by hand through a fake port, and the
// rest pass no port and edit the image alone. Each test builds its own Session before its page, so
// the page goes first. The dialogs, stop flag and directory live as long as the test object and
// carry over from one test to the next, so leftovers must be cleared where they would matter.
class EepromPageTest : public QObject {
  Q_OBJECT

  testing::FakeDialogs dialogs_;
  QtTimerFactory timers_;
  SystemClock clock_;
  testing::TempDir dir_;

  StopFlag stop_;

  // Hands out pointers to the fixture's own members, so a session may not outlive the test object.
  // The port may be null for tests that transfer nothing.
  HostServices Host(SerialPort* port) {
    HostServices h;
    h.dialogs = &dialogs_;
    h.timers = &timers_;
    h.clock = &clock_;
    h.serial_port = port;
    h.stop = &stop_;
    return h;
  }

  // Types text into the grid's cell at row, column and confirms it with Enter.
  static void TypeIntoCell(QTableView* grid, int row, int column, const QString& text, bool escape = false) {
    QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    // The open editor is found as the grid's only line edit, which is also why the helper waits
    // below until it is gone: a second call could otherwise pick up the old one.
    auto* editor = grid->findChild<QLineEdit*>();
    // A failure here returns from this helper alone; the calling test carries on with its next
    // line.
    QVERIFY(editor != nullptr);
    // The typed text has to replace the cell's old digits, not be added to them.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // With escape set the edit is abandoned instead, and the cell should keep its old value.
    QTest::keyClick(editor, escape ? Qt::Key_Escape : Qt::Key_Return);
    // The delegate commits on a later turn of the loop, and the editor goes with deleteLater.
    QTRY_VERIFY(grid->findChild<QLineEdit*>() == nullptr);
  }

 private Q_SLOTS:
  void ReceiveFillsTheGridAndTheFields() {
    sim::SimulatedDecoder decoder;
    std::string error;
    SerialParameters p;
    // An empty name means the pseudo-terminal could not be opened; error then says why.
    p.port_name = decoder.StartSerial(error);
    QVERIFY2(!p.port_name.empty(), error.c_str());
    QtSerialPort port;
    Message open_error;
    QVERIFY2(OpenOrExplain(port, p, open_error), Render(open_error, nullptr).c_str());
    Session session(Host(&port), dir_.str());
    EepromPage page(session);
    page.resize(900, 600);
    page.show();
    // Starts on the fields so that the index check after the click proves that receiving brings
    // the hex grid to the front.
    page.SubPages()->setCurrentIndex(1);

    page.ButtonAt(EepromPage::kReceive)->click();
    QCOMPARE(page.SubPages()->currentIndex(), 0);
    // The transfer goes on in the event loop and its closing box marks the end. The list is still
    // empty here because this is the first test to run.
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs_.shown.empty(), 10000);
    QCOMPARE(QString::fromStdString(dialogs_.LastText()), QString("¡ Eeprom leída con éxito !"));
    QVERIFY(session.work_tabs.Enabled());

    const auto memories = decoder.MemoriesSnapshot();
    auto* model = page.HexGrid()->model();
    QCOMPARE(model->rowCount(), 128);
    // 128 rows of 16 bytes make 2048 bytes, and a row's heading is the address of its first byte:
    // row 7F starts at 7F0.
    QCOMPARE(model->headerData(0x7F, Qt::Vertical).toString(), QString("7F0"));
    QCOMPARE(model->headerData(0xF, Qt::Horizontal).toString(), QString("F"));
    // An address splits into row and column by sixteen: 7DD is row 7D, column D.
    for (int a : {0x000, 0x002, 0x069, 0x7DD}) {
      QCOMPARE(model->index(a / 16, a % 16).data().toString(),
               QString::fromStdString(IntToHex(memories.eeprom[static_cast<std::size_t>(a)], 2)));
    }
    QCOMPARE(page.FieldsPage()->List(FieldId::Country)->currentText(), QString("ESP"));
    // A country found in the list leaves its free text box disabled.
    QVERIFY(!page.FieldsPage()->Box(FieldId::Country)->isEnabled());
    QCOMPARE(page.FieldsPage()->Box(FieldId::Sat2Name)->text(), QString("HISPASAT"));
    QCOMPARE(page.Progress()->value(), 0);

    // "Verificar" after changing one row: the summary names it and jumps to it.
    session.eeprom_image.SetCell(0x235, session.eeprom_image.Cell(0x235) == "00" ? "01" : "00");
    // Drops the box left by the receive, or front() below would still return that one.
    dialogs_.shown.clear();
    page.ButtonAt(EepromPage::kVerify)->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.VerifySummary() != nullptr, 10000);
    // The changed byte 235 lies in row 23, which the summary names by its first address, 230.
    QCOMPARE(page.VerifySummary()->text(), QString("1 fila distinta, en la dirección 230."));
    QCOMPARE(QString::fromStdString(dialogs_.shown.front().text).left(27), QString("¡ Verificación completada !"));
    auto buttons = page.VerifySummary()->buttons();
    for (auto* b : buttons)
      if (b->text() == "Ir a la primera") b->click();
    // The jump goes to the start of the differing row, not to the changed cell in column 5.
    QCOMPARE(page.HexGrid()->currentIndex(), model->index(0x23, 0));
  }

  // The host's stop (the window's stop button) ends a write between two rows; the status says
  // nothing more and the decoder holds exactly the rows written.
  void AStopFromTheHostEndsAWriteBetweenRows() {
    sim::SimulatedDecoder decoder;
    std::string error;
    SerialParameters p;
    p.port_name = decoder.StartSerial(error);
    QVERIFY2(!p.port_name.empty(), error.c_str());
    QtSerialPort port;
    Message open_error;
    QVERIFY2(OpenOrExplain(port, p, open_error), Render(open_error, nullptr).c_str());
    Session session(Host(&port), dir_.str());
    EepromPage page(session);
    page.show();
    const auto before = decoder.MemoriesSnapshot();
    // 32 digits fill the 16 bytes of a row. With AA everywhere, a written row can be told from one
    // still holding the decoder's old bytes.
    for (int r = 0; r < 128; ++r) session.eeprom_image.SetRowText(r, std::string(32, 'A'));
    bool asked = false;
    session.eeprom_transfer.status_changed.Connect([&] {
      // Asks for the stop once, while the row at address 100 is shown. That row is still finished,
      // so rows 00 to 10 end up written and 11 is the first left alone.
      if (!asked && page.StatusValue(1)->text() == "100") {
        asked = true;
        stop_.Request();
      }
    });
    dialogs_.shown.clear();
    page.ButtonAt(EepromPage::kSend)->click();
    QVERIFY(!session.work_tabs.Enabled());
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs_.shown.empty(), 10000);
    // The flag belongs to the fixture and is handed to the sessions of later tests too.
    stop_.Clear();
    QCOMPARE(QString::fromStdString(dialogs_.LastText()).left(58),
             QString("Escritura detenida: filas 00–10 de la Eeprom escritas, fil"));
    QVERIFY(session.work_tabs.Enabled());
    QCOMPARE(page.StatusValue(0)->text(), QString());
    QCOMPARE(page.Progress()->value(), 0);
    const auto after = decoder.MemoriesSnapshot();
    // Address 100 is the first byte of the last row written, 110 the first byte of the row after
    // it.
    QCOMPARE(int(after.eeprom[0x100]), 0xAA);
    QCOMPARE(int(after.eeprom[0x110]), int(before.eeprom[0x110]));
  }

  // The status group holds messages, not finished words: a change of language while a transfer
  // runs re-words what it shows, and the closing box comes in the new language.
  void TheStatusAndTheClosingBoxFollowAChangeOfLanguage() {
    // A directory of its own keeps these language files away from the sessions that use dir_.
    testing::TempDir dir;
    testing::WriteFileBytes(dir.str() + "Tevarro.ini",
                            "[TForm1]\r\nIdioma0=Castellano\r\nIdioma1=English\r\nIdioma=0\r\n");
    testing::WriteFileBytes(dir.str() + "Castellano.ini", "[Castellano]\r\nLocale=es\r\n");
    // Holds just the three texts checked below, so each English match must come from this file.
    testing::WriteFileBytes(dir.str() + "English.ini",
                            "[English]\r\nLocale=en\r\ntraduc4=Reading\r\ntraduc21=EEPROM read.\r\n"
                            "traduc236=B/s\r\n");
    testing::FakeSerialPort port;
    port.ports = {{"/dev/pts/9", ""}};
    Session session(Host(&port), dir.str());
    session.Start(OfflineStart());
    // Lets the fake dialogs word their messages in the session's current language. It points into
    // a local session, so it is reset to null before the test ends.
    dialogs_.catalogue = &session.catalogue;
    EepromPage page(session);
    page.show();
    // Nothing answers on the fake port by itself, so the transfer stays open while the language
    // changes.
    page.ButtonAt(EepromPage::kReceive)->click();
    QCOMPARE(page.StatusValue(0)->text(), QString("Recibe"));
    session.configuration.ChooseLanguage(1);
    page.Retranslate();
    QCOMPARE(page.StatusValue(0)->text(), QString("Reading"));
    // One reply is 32 digits for 16 bytes, two more digits and a carriage return. It carries no
    // address, so the same string can answer all 128 rows.
    const std::string row = "$EE=" + std::string(32, '0') + "00\r";
    port.Receive(row);
    QVERIFY(page.StatusValue(3)->text().endsWith("B/s"));
    // The other 127 replies, at once.
    for (int r = 1; r < 128; ++r) port.Receive(row);
    QCOMPARE(QString::fromStdString(dialogs_.LastText()), QString("EEPROM read."));
    dialogs_.catalogue = nullptr;
  }

  void CellEditsFollowTheRules() {
    Session session(Host(nullptr), dir_.str());
    EepromPage page(session);
    page.show();
    QTableView* grid = page.HexGrid();
    TypeIntoCell(grid, 0x04, 0x3, "ab");
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x043)), QString("AB"));
    // The selected row counts from one: grid row 4 is reported as 5.
    QCOMPARE(int(session.eeprom_image.SelectedRow()), 5);
    // A character that is no hex digit, a third digit and Escape are tried in turn; the cell must
    // stay AB after each.
    TypeIntoCell(grid, 0x04, 0x3, "G7");
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x043)), QString("AB"));
    TypeIntoCell(grid, 0x04, 0x3, "123");
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x043)), QString("AB"));
    TypeIntoCell(grid, 0x04, 0x3, "12", true);
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x043)), QString("AB"));
    QCOMPARE(grid->model()->index(4, 3).data().toString(), QString("AB"));
  }

  void HexEditorToolsMarkUndoAndMoveOn() {
    Session session(Host(nullptr), dir_.str());
    EepromPage page(session);
    page.resize(900, 600);
    page.show();
    QTableView* grid = page.HexGrid();
    auto* model = grid->model();
    // Sixteen byte columns and the text column. A fresh image holds FF throughout, which the text
    // column shows as dots.
    QCOMPARE(model->columnCount(), 17);
    QCOMPARE(model->index(0, 16).data().toString(), QString("................"));
    // Enter commits and moves to the next cell; the changed cell is marked.
    TypeIntoCell(grid, 0x02, 0xF, "41");
    // From column F the cursor wraps to the start of the next row and skips the text column.
    QCOMPARE(grid->currentIndex(), model->index(0x03, 0x0));
    QCOMPARE(model->index(0x02, 16).data().toString(), QString("...............A"));
    QVERIFY(model->index(0x02, 0xF).data(Qt::BackgroundRole).isValid());
    QVERIFY(!model->index(0x02, 0xE).data(Qt::BackgroundRole).isValid());
    // "Borrar" and the cell edit come back with two undos.
    TypeIntoCell(grid, 0x00, 0x0, "42");
    page.ButtonAt(EepromPage::kClear)->click();
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x000)), QString("FF"));
    // Clearing counts as one step, so a single undo restores both edited cells, 42 at 000 and 41
    // at 02F.
    page.ToolAt(EepromPage::kUndo)->click();
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x000)), QString("42"));
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x02F)), QString("41"));
    // The second undo takes back only the 42; the 41 at 02F stays for the search and the
    // comparison below.
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x000)), QString("FF"));
    QCOMPARE(grid->currentIndex(), model->index(0, 0));
    // Find a text: the cell is shown.
    QVERIFY(page.FindText("\"A\""));
    QCOMPARE(grid->currentIndex(), model->index(0x02, 0xF));
    QVERIFY(!page.FindText("99 98"));
    QCOMPARE(QString::fromStdString(dialogs_.LastText()), QString("No se ha encontrado."));
    // Compare with a binary file: the differing cell is marked and shown.
    std::string bytes(2048, '\xFF');
    bytes[0x7F0] = '\x00';
    // Matches the edit still in the image, which leaves 7F0 as the only difference.
    bytes[0x02F] = '\x41';
    testing::WriteFileBytes(dir_.path() / "other.bin", bytes);
    dialogs_.next_open = FileChoice{dir_.str() + "other.bin", 3};
    page.ToolAt(EepromPage::kCompare)->click();
    QCOMPARE(grid->currentIndex(), model->index(0x7F, 0x0));
    QCOMPARE(model->index(0x7F, 0x0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 176, 168));
  }

  // Typing over the grid as in a hex editor: digits overwrite cell by cell, moving on; in the
  // text column characters overwrite bytes; a find marks every byte of its match.
  void TypingOverTheGridAndTheTextColumnChangesTheImage() {
    Session session(Host(nullptr), dir_.str());
    EepromPage page(session);
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTableView* grid = page.HexGrid();
    auto* model = grid->model();
    grid->setFocus();
    grid->setCurrentIndex(model->index(0x01, 0xE));
    // The first two digits fill 01E and move on; the third replaces only the high digit of 01F,
    // turning FF into 4F, and the cursor waits there for the low one.
    QTest::keyClicks(grid, "4a4");
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x01E)), QString("4A"));
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x01F)), QString("4F"));
    QCOMPARE(grid->currentIndex(), model->index(0x01, 0xF));
    QTest::keyClicks(grid, "2x");  // a letter that is no digit changes nothing
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x01F)), QString("42"));
    QCOMPARE(grid->currentIndex(), model->index(0x02, 0x0));
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x020)), QString("FF"));
    QVERIFY2(grid->findChild<QLineEdit*>() == nullptr, "typing opens no editor");

    // The text column: a click on its 14th character, then text that runs into the next row.
    const int character = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).horizontalAdvance('M');
    grid->setColumnWidth(EepromGridModel::kAsciiColumn, 16 * character + 12);  // as the window sizes it
    const QRect text_cell = grid->visualRect(model->index(0x03, EepromGridModel::kAsciiColumn));
    // Skips the 6 pixel margin and 13 characters, then goes 2 pixels into the 14th: row 030 plus
    // 13 is address 03D.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(text_cell.left() + 6 + 13 * character + 2, text_cell.center().y()));
    QCOMPARE(page.TextCursorAddress(), 0x03D);
    // Four characters from 03D fill 03D to 040, crossing into row 04, and leave the cursor at 041.
    QTest::keyClicks(grid, "BCT!");
    QCOMPARE(session.eeprom_image.ByteAt(0x03D), 'B');
    QCOMPARE(session.eeprom_image.ByteAt(0x040), '!');
    QCOMPARE(page.TextCursorAddress(), 0x041);
    QCOMPARE(model->index(0x03, EepromGridModel::kAsciiColumn).data().toString(), QString(".............BCT"));
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClicks(grid, "?");
    QCOMPARE(session.eeprom_image.ByteAt(0x040), '?');

    // Find marks the whole match, in the cells.
    QVERIFY(page.FindText("\"BCT?\""));
    QCOMPARE(grid->currentIndex(), model->index(0x03, 0xD));
    QModelIndexList marked = grid->selectionModel()->selectedIndexes();
    // The selection comes in no promised order; sorting puts the indexes by row, then column, to
    // match the expected list.
    std::sort(marked.begin(), marked.end());
    QCOMPARE(marked, (QModelIndexList{model->index(0x03, 0xD), model->index(0x03, 0xE), model->index(0x03, 0xF),
                                      model->index(0x04, 0x0)}));
    // One undo takes back one typed byte.
    QVERIFY(session.eeprom_editor.Undo());
    QCOMPARE(session.eeprom_image.ByteAt(0x040), '!');
  }

  void FieldEditorsWriteThroughTheCore() {
    Session session(Host(nullptr), dir_.str());
    EepromPage page(session);
    page.show();
    auto* fields = page.FieldsPage();
    QComboBox* country = fields->List(FieldId::Country);
    country->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it itself.
    Q_EMIT country->activated(0);  // "ESP"
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x069)), QString("B9"));
    QLineEdit* frequency = fields->Box(FieldId::Sat1Frequency);
    frequency->setFocus();
    frequency->selectAll();
    QTest::keyClicks(frequency, "12x345");
    QCOMPARE(frequency->text(), QString("12345"));
    QTest::keyClick(frequency, Qt::Key_Return);
    // The x is refused while typing, leaving 12345, which is 3039 in hex: 30 goes to 025 and 39 to
    // 026, high byte first.
    QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x025) + session.eeprom_image.Cell(0x026)),
             QString("3039"));
    page.ButtonAt(EepromPage::kClear)->click();
    // FFFFFF is no listed country, so the list falls back to its "otro" entry and the box shows
    // the raw bytes.
    QCOMPARE(country->currentText(), QString("otro"));
    QCOMPARE(fields->Box(FieldId::Country)->text(), QString("FFFFFF"));
  }

  void LeavingAFieldBoxWritesItEvenWhenItsTextDidNotChange() {
    Session session(Host(nullptr), dir_.str());
    EepromPage page(session);
    // As a top-level window it can be activated, which the focus changes below depend on. It goes
    // back under the page at the end, so that the page owns it again.
    page.FieldsPage()->setParent(nullptr);  // the sub-page alone, in a window of its own
    page.FieldsPage()->show();
    page.FieldsPage()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page.FieldsPage()));
    session.eeprom_image.ClearEepromGrid();
    session.eeprom_fields.DecodeEepromFields();
    auto* fields = page.FieldsPage();
    QCOMPARE(fields->Box(FieldId::Country)->text(), QString("FFFFFF"));
    // Hand edits in the hex grid between visits of the boxes; the field page still shows the
    // decoded values, and every leave writes them back.
    for (int visit = 0; visit < 2; ++visit) {
      // One byte under each of the three boxes is changed behind the field page's back.
      session.eeprom_image.SetCell(0x002, "12");
      session.eeprom_image.SetCell(0x7D2, "41");
      session.eeprom_image.SetCell(0x00B, "42");
      for (FieldId id : {FieldId::Country, FieldId::SerialNumber, FieldId::Sat1Name}) {
        fields->Box(id)->setFocus();
        QVERIFY(fields->Box(id)->hasFocus());
        // Moving the focus away is what triggers the write; no text is typed in the box.
        fields->Box(FieldId::Sat1Frequency)->setFocus();
      }
      QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x002)), QString("FF"));
      QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x7D2)), QString("30"));  // "000000000000"
      QCOMPARE(QString::fromStdString(session.eeprom_image.Cell(0x00B)), QString("41"));  // "ASTRA"
    }
    page.FieldsPage()->setParent(&page);
  }
};

QTEST_MAIN(EepromPageTest)
#include "test_eeprom_page.moc"
