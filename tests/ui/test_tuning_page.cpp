// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "session/session.h"
#include "sim/demo_tables.h"
#include "support/fakes.h"
#include "ui/channel_dialog.h"
#include "ui/channel_search_dialog.h"
#include "ui/tuning_page.h"
#include "ui/tuning_table_model.h"

using namespace tevarro;

// Runs the channel and transponder page through loading, dragging, editing, moving, sorting,
// searching and saving, using a demo table image written to a temporary directory. A test sets
// next_open or next_save on the fake dialogs first and then clicks the button that asks for the
// file. Changes go in through the page's widgets or its table model and are read back mostly with
// Cell, so they have to pass through the session's tables. Rows and columns of the model count
// from 0, while slots and the pairs from Selection count from 1.
class TuningPageTest : public QObject {
  Q_OBJECT

  testing::FakeDialogs dialogs_;
  testing::FakeTimerFactory timers_;
  testing::VirtualClock clock_;
  testing::TempDir dir_;

  // Fills in only the dialogs, timers and clock; the fakes are members, so they outlive every
  // session built in a test.
  HostServices Host() {
    HostServices h;
    h.dialogs = &dialogs_;
    h.timers = &timers_;
    h.clock = &clock_;
    return h;
  }

  // Writes the demo image afresh at each call and returns its path, so no test depends on a file
  // left by another.
  std::string DemoFile() {
    auto image = sim::DemoFlashTableImage();
    std::string path = dir_.str() + "demo.rcs";
    testing::WriteFileBytes(path, std::string(image.begin(), image.end()));
    return path;
  }

  // Reads the text the grid would display from model 0, the channel table. Row 0 is slot 1.
  static QString Cell(TuningPage& page, int row, int column) {
    auto* model = page.Model(0);
    return model->data(model->index(row, column)).toString();
  }

 private Q_SLOTS:
  void NothingLoadedDisablesTheTableCommands() {
    Session session(Host(), dir_.str());
    TuningPage page(session);
    QVERIFY(page.ButtonAt(TuningPage::kRead)->isEnabled());
    for (auto b : {TuningPage::kSave, TuningPage::kMove, TuningPage::kDelete, TuningPage::kEdit, TuningPage::kSearch,
                   TuningPage::kCopy, TuningPage::kCut, TuningPage::kPaste, TuningPage::kAppend})
      QVERIFY(!page.ButtonAt(b)->isEnabled());
    QVERIFY(!page.StatusBox()->isEnabled());
    // The grid has its full 999 rows even with nothing loaded, so the row count does not tell
    // whether a table is there.
    QCOMPARE(page.ChannelGrid()->model()->rowCount(), 999);
    QCOMPARE(page.ChannelGrid()->model()->columnCount(), 11);
  }

  void LoadDragEditSaveAndReload() {
    Session session(Host(), dir_.str());
    TuningPage page(session);
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // The choice must be set before the click, as the page asks for the file while handling it.
    dialogs_.next_open = FileChoice{DemoFile(), 1};
    page.ButtonAt(TuningPage::kRead)->click();
    QCOMPARE(Cell(page, 0, 1), QString("Canal Uno"));
    QCOMPARE(Cell(page, 0, 0), QString("1"));
    QCOMPARE(page.ChannelPositionText()->text(), QString("03 (030000)"));
    QCOMPARE(page.TransponderPositionText()->text(), QString("04 (041250)"));
    QVERIFY(page.ButtonAt(TuningPage::kSave)->isEnabled());
    QVERIFY(page.TablePages()->isTabEnabled(1));
    QCOMPARE(page.Model(0)->data(page.Model(0)->index(8, 1), Qt::BackgroundRole).value<QBrush>().color(),
             QColor(191, 208, 245));

    // Drag row 2 onto row 5, as the view does on a drop.
    auto* model = page.Model(0);
    // mimeData hands over a new object that the caller must delete.
    std::unique_ptr<QMimeData> mime(model->mimeData({model->index(1, 0)}));
    // Row and column -1 with a valid parent index is how Qt reports a drop directly on an item,
    // here the one in slot 5.
    model->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, model->index(4, 0));
    QCOMPARE(Cell(page, 4, 1), QString("Canal Dos"));
    // The row dragged from slot 2 now sits in slot 5 and the rows between have moved up by one, so
    // the old slot 3 is now slot 2. The number column belongs to the position and still reads 5
    // there.
    QCOMPARE(Cell(page, 1, 1), QString("Noticias 24h"));
    QCOMPARE(Cell(page, 4, 0), QString("5"));

    // Select slot 1: the summary shows its transponder.
    page.ChannelGrid()->selectRow(0);
    QCOMPARE(page.SummaryValue(1)->text(), QString("11362000"));
    QCOMPARE(page.SummaryValue(7)->text(), QString("1"));
    QVERIFY(page.StatusCheck(0)->isChecked());  // "06": active, favourite

    // Key "5" sets Viaccess on the selection.
    QTest::keyClick(page.ChannelGrid(), Qt::Key_5);
    // Only the high digit changes, 06 to A6; the flags in the low digit stay.
    QCOMPARE(Cell(page, 0, 9), QString("A6"));

    // Edit slot 1 in TForm2: the digit filter drops letters, Ok writes the row.
    QTimer::singleShot(0, this, [&page] {
      auto* form = page.ChannelDialog();
      auto* name = form->Field(0);
      name->selectAll();
      QTest::keyClicks(name, "Canal Nuevo");
      auto* sid = form->Field(2);
      sid->selectAll();
      // The filter drops the x, so "7x7" leaves 77 in the field.
      QTest::keyClicks(sid, "7x7");
      form->Parental()->setChecked(true);
      form->OkButton()->click();
    });
    page.EditSelected(TableKind::Channels);
    QCOMPARE(Cell(page, 0, 1), QString("Canal Nuevo"));
    QCOMPARE(Cell(page, 0, 3), QString("77"));
    // The parental box sets the lowest bit of the status, A6 to A7, and keeps the encryption
    // digit.
    QCOMPARE(Cell(page, 0, 9), QString("A7"));
    QVERIFY(page.StatusCheck(1)->isChecked());

    std::string saved = dir_.str() + "saved.bin";
    dialogs_.next_save = FileChoice{saved, 1};
    page.ButtonAt(TuningPage::kSave)->click();
    QVERIFY(std::filesystem::exists(saved));

    // Reload in a fresh session.
    Session again(Host(), dir_.str());
    TuningPage reloaded(again);
    dialogs_.next_open = FileChoice{saved, 1};
    reloaded.ButtonAt(TuningPage::kRead)->click();
    QCOMPARE(Cell(reloaded, 0, 1), QString("Canal Nuevo"));
    QCOMPARE(Cell(reloaded, 0, 3), QString("77"));
    QCOMPARE(Cell(reloaded, 0, 9), QString("A7"));
    QCOMPARE(Cell(reloaded, 4, 1), QString("Canal Dos"));
    QCOMPARE(Cell(reloaded, 1, 1), QString("Noticias 24h"));
  }

  void MovesKeepTheirRowsSelectedAndCtrlZUndoes() {
    Session session(Host(), dir_.str());
    TuningPage page(session);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    dialogs_.next_open = FileChoice{DemoFile(), 1};
    page.ButtonAt(TuningPage::kRead)->click();
    auto* grid = page.ChannelGrid();
    // Model rows 5 and 6 are slots 6 and 7.
    grid->selectionModel()->select(QItemSelection(page.Model(0)->index(5, 0), page.Model(0)->index(6, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    page.DestinationField()->selectAll();
    QTest::keyClicks(page.DestinationField(), "2");
    page.ButtonAt(TuningPage::kMove)->click();
    QCOMPARE(Cell(page, 1, 1), QString("Infantil"));
    // The two moved rows stay selected in their new slots, 2 and 3.
    QCOMPARE(page.Selection(TableKind::Channels), std::make_pair(2, 3));
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Cell(page, 1, 1), QString("Canal Dos"));
    // Undo selects the whole span the move had touched: slots 6 and 7 went to 2 and 3 and pushed
    // the rows between down, so slots 2 to 7 changed.
    QCOMPARE(page.Selection(TableKind::Channels), std::make_pair(2, 7));
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Cell(page, 1, 1), QString("Infantil"));
    // A click on the NOMBRE heading reorders the list by name.
    grid->horizontalHeader()->sectionClicked(1);
    QCOMPARE(Cell(page, 0, 1), QString("Adultos Noche"));
    // The whole sort is undone in one step.
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Cell(page, 0, 1), QString("Canal Uno"));
  }

  // Clicking a heading sorts by it, clicking it again sorts the other way; the heading shows which,
  // and forgets it when the list is reordered by other means.
  void TheChannelGridSortsBothWaysWithAnIndicator() {
    Session session(Host(), dir_.str());
    TuningPage page(session);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    dialogs_.next_open = FileChoice{DemoFile(), 1};
    page.ButtonAt(TuningPage::kRead)->click();
    QHeaderView* header = page.ChannelGrid()->horizontalHeader();
    QVERIFY(header->isSortIndicatorShown());
    // Section -1 means that no column is marked as sorted, the state after a load.
    QCOMPARE(header->sortIndicatorSection(), -1);
    // The number of channels before the first free slot. The loops below stop there, because the
    // empty rows after it have no SID to compare.
    const int used = session.tuning_tables.FirstFreeChannelSlot() - 1;
    // Clicks the middle of a heading with a real mouse event, in the header viewport's
    // coordinates.
    auto click = [header](int section) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2));
    };
    auto sid = [&page](int row) { return Cell(page, row, 3).toInt(); };
    click(3);  // SID
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Compares neighbours and allows equal SIDs.
    for (int r = 1; r < used; ++r) QVERIFY(sid(r - 1) <= sid(r));
    click(3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    for (int r = 1; r < used; ++r) QVERIFY(sid(r - 1) >= sid(r));
    // Sorting must not leave a gap among the used slots: the first free one stays where it was.
    QCOMPARE(session.tuning_tables.FirstFreeChannelSlot() - 1, used);
    click(1);  // NOMBRE: a new column starts ascending
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(Cell(page, 0, 1), QString("Adultos Noche"));
    click(5);  // APID sorts nothing and leaves the indicator where it was
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(Cell(page, 0, 1), QString("Adultos Noche"));
    QVERIFY(!page.ButtonAt(TuningPage::kRead)->toolTip().isEmpty());
    page.ChannelGrid()->selectRow(3);
    page.ButtonAt(TuningPage::kDelete)->click();
    // Deleting a row changes the list by other means than a sort, so the heading loses its mark.
    QCOMPARE(header->sortIndicatorSection(), -1);
  }

  void RamTableShowsTheChannelPageOnly() {
    Session session(Host(), dir_.str());
    TuningPage page(session);
    // Starts on the second page, so that the return to page 0 after the load is visible.
    page.TablePages()->setCurrentIndex(1);
    // The same file as in the other tests, but with the second filter, which makes the page read
    // it as a RAM table.
    dialogs_.next_open = FileChoice{DemoFile(), 2};
    page.ButtonAt(TuningPage::kRead)->click();
    QCOMPARE(page.TablePages()->currentIndex(), 0);
    QVERIFY(!page.TablePages()->isTabEnabled(1));
    QVERIFY(!page.ButtonAt(TuningPage::kAppend)->isEnabled());
    QCOMPARE(page.ChannelPositionText()->text(), QString("RAM"));
  }

  void SearchWindowFindsTheNextMatch() {
    Session session(Host(), dir_.str());
    TuningPage page(session);
    dialogs_.next_open = FileChoice{DemoFile(), 1};
    page.ButtonAt(TuningPage::kRead)->click();
    page.ButtonAt(TuningPage::kSearch)->click();
    auto* search = page.SearchWindow();
    QVERIFY(search->isVisible());
    // The window is not modal, so the page's selection can be followed while it stays open.
    QVERIFY(!search->isModal());
    search->NameField()->setText("radio");
    search->SearchButton()->click();
    QCOMPARE(page.Selection(TableKind::Channels).first, 9);
    // The same search again goes on after the current match, from slot 9 to slot 10, instead of
    // finding the first one again.
    search->SearchButton()->click();
    QCOMPARE(page.Selection(TableKind::Channels).first, 10);
    // A name that is not found is reported in a dialog.
    search->NameField()->setText("no existe");
    search->SearchButton()->click();
    QCOMPARE(QString::fromStdString(dialogs_.LastText()), QString::fromStdString(session.catalogue.Text(Key::NoChannelOfThatName)));
  }
};

QTEST_MAIN(TuningPageTest)
#include "test_tuning_page.moc"
