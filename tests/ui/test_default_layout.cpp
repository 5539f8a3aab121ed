// The window at its default size with this machine's fonts: nothing a technician needs is cut or
// pushed behind a second scroll bar.
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "session/session.h"
#include "sim/demo_tables.h"
#include "support/fake_host.h"
#include "ui/configuration_page.h"
#include "ui/eeprom_fields_page.h"
#include "ui/eeprom_page.h"
#include "ui/main_window.h"
#include "ui/channel_dialog.h"
#include "ui/transponder_dialog.h"
#include "ui/tuning_page.h"

using namespace tevarro;

namespace {

QScrollArea* ScrollAreaAround(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
    if (auto* a = qobject_cast<QScrollArea*>(p)) return a;
  return nullptr;
}

// Every heading and cell of the grid fits its column.
void VerifyColumnsShowTheirContent(QTableView* grid) {
  const QAbstractItemModel* model = grid->model();
  const QFontMetrics cells = grid->fontMetrics();
  const QFontMetrics headings = grid->horizontalHeader()->fontMetrics();
  for (int c = 0; c < model->columnCount(); ++c) {
    if (grid->isColumnHidden(c)) continue;  // the row numbers, shown in the row heading instead
    const int width = grid->columnWidth(c);
    const QString heading = model->headerData(c, Qt::Horizontal).toString();
    QVERIFY2(headings.horizontalAdvance(heading) + 4 <= width, qPrintable(grid->objectName() + " " + heading));
    for (int r = 0; r < model->rowCount(); ++r) {
      const QString text = model->data(model->index(r, c)).toString();
      QVERIFY2(cells.horizontalAdvance(text) + 4 <= width,
               qPrintable(QString("%1 row %2: %3").arg(grid->objectName()).arg(r + 1).arg(text)));
    }
  }
}

// Every caption, value and field of a dialog is shown whole, and its channel list shows rows enough.
void VerifyDialogShowsEverythingWhole(QDialog* dialog, QTableView* list) {
  for (QLabel* l : dialog->findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty()) continue;
    QVERIFY2(l->width() >= l->fontMetrics().horizontalAdvance(l->text()), qPrintable(l->text()));
  }
  for (QLineEdit* f : dialog->findChildren<QLineEdit*>()) {
    if (!f->isVisible()) continue;
    QVERIFY2(f->width() >= f->fontMetrics().horizontalAdvance(f->text()) + 8, qPrintable(f->text()));
  }
  QVERIFY(list->viewport()->height() >= 6 * list->verticalHeader()->defaultSectionSize());
  QVERIFY(dialog->minimumWidth() <= dialog->width() && dialog->minimumHeight() <= dialog->height());
}

// The widgets Tab reaches on a page, in Tab order (a combo box's or spin box's own line edit is the
// box).
std::vector<QWidget*> TabChain(QWidget* page) {
  std::vector<QWidget*> chain;
  for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
    if (!page->isAncestorOf(w) || !w->isVisibleTo(page) || !(w->focusPolicy() & Qt::TabFocus)) continue;
    bool inside_box = false;
    for (QWidget* p = w->parentWidget(); p != nullptr && p != page; p = p->parentWidget())
      inside_box = inside_box || qobject_cast<QComboBox*>(p) != nullptr || qobject_cast<QAbstractSpinBox*>(p) != nullptr;
    if (!inside_box && w->focusProxy() == nullptr) chain.push_back(w);
  }
  return chain;
}

}  // namespace

class DefaultLayoutTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;

 private Q_SLOTS:
  void EveryTabCaptionIsInViewAtTheDefaultSize() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    TForm1 w(session);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(736, 657));
    QTabBar* tabs = w.Pages()->tabBar();
    w.Pages()->setCurrentIndex(0);
    QTest::qWait(10);
    for (int i = 0; i < tabs->count(); ++i) {
      const QRect r = tabs->tabRect(i);
      QVERIFY2(r.left() >= 0 && r.right() < tabs->width(), qPrintable(tabs->tabText(i)));
      QVERIFY2(r.width() >= tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)), qPrintable(tabs->tabText(i)));
    }
  }

  // In the wordier Spanish and in English: every tool of the hex editor is in view (none behind an
  // overflow arrow), and the text column is in view or reached by the grid's scroll bar, under its
  // heading.
  void EepromToolsAreAllInViewAndTheTextColumnIsReachableInBothLanguages() {
    for (const char* language : {"0", "1"}) {
      testing::FakeHost host;
      for (const char* name : {"Castellano", "English"}) {
        const std::string from = std::string(TEVARRO_SOURCE_DIR) + "/data/INIs/" + name + ".ini";
        QVERIFY(QFile::copy(QString::fromStdString(from), QString::fromStdString(host.dir.str() + name + ".ini")));
      }
      testing::WriteFileBytes(host.dir.str() + "Tevarro.ini",
                              std::string("[TForm1]\r\nIdioma0=Castellano\r\nIdioma1=English\r\nIdioma=") + language +
                                  "\r\n");
      Session session(host.Services(), host.dir.str());
      session.Start();
      TForm1 w(session);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QCOMPARE(w.size(), QSize(736, 657));
      QTest::qWait(20);
      EepromPage* page = w.EepromView();
      QCOMPARE(page->ButtonAt(EepromPage::kReceive)->text(), QString(language[0] == '0' ? "Recibir" : "Receive"));
      for (int t = 0; t < EepromPage::kToolCount; ++t) {
        QToolButton* tool = page->ToolAt(static_cast<EepromPage::Tool>(t));
        QVERIFY2(tool->isVisible(), qPrintable(tool->text()));
        const QRect in_page(tool->mapTo(page, QPoint(0, 0)), tool->size());
        QVERIFY2(page->rect().contains(in_page), qPrintable(tool->text()));
        QVERIFY2(tool->width() >= tool->sizeHint().width(), qPrintable(tool->text()));
        QVERIFY2(!tool->toolTip().isEmpty(), qPrintable(tool->text()));
      }
      QTableView* grid = page->HexGrid();
      const int text_right = grid->columnViewportPosition(16) + grid->columnWidth(16);
      const int characters = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).horizontalAdvance(QString(16, 'M'));
      QVERIFY(grid->columnWidth(16) >= characters);
      QVERIFY2(text_right <= grid->viewport()->width() || grid->horizontalScrollBar()->maximum() >= text_right - grid->viewport()->width(),
               qPrintable(QString("text column ends at %1, view %2").arg(text_right).arg(grid->viewport()->width())));
      QVERIFY(grid->horizontalHeader()->isVisible());
      // And the hex cells show their two digits whole.
      VerifyColumnsShowTheirContent(grid);
    }
  }

  // Tab goes down each column of a page and then on to the next: it never jumps back up to a
  // control above the one it left in the same column.
  void TabOrderFollowsTheLayoutOnEveryPage() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    TForm1 w(session);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int i = 0; i < kNumPages; ++i) {
      w.Pages()->setCurrentIndex(i);
      QTest::qWait(10);
      QWidget* page = w.Page(static_cast<PageIndex>(i));
      const std::vector<QWidget*> chain = TabChain(page);
      for (std::size_t k = 1; k < chain.size(); ++k) {
        const QRect a(chain[k - 1]->mapTo(page, QPoint(0, 0)), chain[k - 1]->size());
        const QRect b(chain[k]->mapTo(page, QPoint(0, 0)), chain[k]->size());
        const bool same_column = a.left() < b.right() && b.left() < a.right();
        QVERIFY2(!same_column || b.bottom() > a.top(),
                 qPrintable(QString("page %1: %2 \"%3\" then %4 \"%5\" above it")
                                .arg(i)
                                .arg(chain[k - 1]->metaObject()->className())
                                .arg(chain[k - 1]->property("text").toString())
                                .arg(chain[k]->metaObject()->className())
                                .arg(chain[k]->property("text").toString())));
      }
    }
  }

  void TuningPageFitsAndItsGridsShowWholeValues() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    auto image = sim::DemoFlashTableImage();
    testing::WriteFileBytes(host_.dir.str() + "demo.rcs", std::string(image.begin(), image.end()));
    TForm1 w(session);
    w.Pages()->setCurrentIndex(kPageTuning);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(session.tuning_tab.LoadFile(host_.dir.str() + "demo.rcs", kLoadFlashFilter));
    QTest::qWait(20);
    auto* page = qobject_cast<TuningPage*>(w.Page(kPageTuning));
    // The page's own controls are in view without a scroll bar beside the grid's.
    QScrollArea* area = ScrollAreaAround(page);
    QVERIFY(area != nullptr);
    QVERIFY(!area->verticalScrollBar()->isVisible());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    for (QWidget* c : {static_cast<QWidget*>(page->EncryptionList()), static_cast<QWidget*>(page->TransponderPositionText())}) {
      const QRect in_page(c->mapTo(page, QPoint(0, 0)), c->size());
      QVERIFY(page->rect().contains(in_page));
    }
    // Every column, SAT too, is in view or reached by the grid's scroll bar, with the row numbers
    // and the headings still in view.
    auto verify_sat_reachable = [](QTableView* grid) {
      QTest::qWait(50);  // the scroll bar follows the columns on the next turn of the loop
      const int right = grid->horizontalHeader()->length();
      QVERIFY2(right <= grid->viewport()->width() + grid->horizontalScrollBar()->maximum(),
               qPrintable(QString("SAT ends at %1, view %2").arg(right).arg(grid->viewport()->width())));
      QVERIFY(grid->verticalHeader()->isVisible() && grid->horizontalHeader()->isVisible());
      QVERIFY(grid->verticalHeader()->width() >= grid->fontMetrics().horizontalAdvance(QString::number(grid->model()->rowCount())));
    };
    VerifyColumnsShowTheirContent(page->ChannelGrid());
    verify_sat_reachable(page->ChannelGrid());
    page->TablePages()->setCurrentIndex(1);
    QTest::qWait(20);
    VerifyColumnsShowTheirContent(page->TransponderGrid());
    verify_sat_reachable(page->TransponderGrid());
  }

  void ConfigurationPageNeedsNoSidewaysScrolling() {
    // With the shipped data directory: its language, chip and model files fill the page's lists.
    testing::FakeHost host;
    for (const QString& name : QDir(QString(TEVARRO_SOURCE_DIR) + "/data/INIs").entryList(QDir::Files))
      QVERIFY(QFile::copy(QString(TEVARRO_SOURCE_DIR) + "/data/INIs/" + name, QString::fromStdString(host.dir.str()) + name));
    QFile settings(QString::fromStdString(host.dir.str()) + "Tevarro.ini");
    QVERIFY(settings.open(QIODevice::Append));
    settings.write("\r\nIdioma=0\r\n");  // Castellano, the wordier
    settings.close();
    Session session(host.Services(), host.dir.str());
    session.Start();
    TForm1 w(session);
    w.SetDemonstration(true);  // the port described as the simulated decoder, as --simulate shows it
    w.Pages()->setCurrentIndex(kPageConfiguration);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(20);
    for (QScrollArea* area : w.ConfigurationView()->findChildren<QScrollArea*>()) {
      QString widest;
      for (QGroupBox* g : area->widget()->findChildren<QGroupBox*>())
        widest += QString(" [%1: %2]").arg(g->title()).arg(g->minimumSizeHint().width());
      QVERIFY2(!area->horizontalScrollBar()->isVisible(),
               qPrintable(QString("content needs %1, view has %2;%3")
                              .arg(area->widget()->minimumSizeHint().width())
                              .arg(area->viewport()->width())
                              .arg(widest)));
    }
    QVERIFY(!ScrollAreaAround(w.ConfigurationView())->horizontalScrollBar()->isVisible());
  }

  void InterpretedFieldsAreWholeAndReadOnlyDisplaysLookReadOnly() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    TForm1 w(session);
    w.EepromView()->SubPages()->setCurrentIndex(1);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(w.ViewsInitialised());  // all FF: every box at its longest
    EepromFieldsPage* fields = w.EepromView()->FieldsPage();
    QScrollArea* area = fields->findChild<QScrollArea*>();
    QVERIFY(area != nullptr);
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    for (QLineEdit* box : fields->findChildren<QLineEdit*>()) {
      QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) + 8 <= box->width(), qPrintable(box->text()));
      QVERIFY(box->mapTo(fields, QPoint(box->width(), 0)).x() <= fields->width());
    }
    QLineEdit* serial_hex = fields->HexDisplay(FieldId::SerialNumber);
    QLineEdit* country_box = fields->Box(FieldId::Country);  // "otro": editable
    QVERIFY(serial_hex->isReadOnly());
    QVERIFY(country_box->isEnabled() && !country_box->isReadOnly());
    QCOMPARE(serial_hex->palette().color(QPalette::Base), serial_hex->palette().color(QPalette::Window));
    QVERIFY(country_box->palette().color(QPalette::Base) != serial_hex->palette().color(QPalette::Base));
  }

  void ChannelAndTransponderDialogsShowEveryFieldWholeAtTheirDefaultSize() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    auto image = sim::DemoFlashTableImage();
    testing::WriteFileBytes(host_.dir.str() + "demo.rcs", std::string(image.begin(), image.end()));
    TForm1 w(session);
    QVERIFY(session.tuning_tab.LoadFile(host_.dir.str() + "demo.rcs", kLoadFlashFilter));
    auto* page = qobject_cast<TuningPage*>(w.Page(kPageTuning));
    bool shown = false;
    // Each dialog opens modally at the remembered (here: default) size and is checked while it is up.
    auto check_then_close = [&](QDialog* dialog, QTableView* list) {
      QTimer::singleShot(0, dialog, [&shown, dialog, list] {
        VerifyDialogShowsEverythingWhole(dialog, list);
        shown = true;
        dialog->reject();
      });
    };
    page->ChannelGrid()->selectRow(5);  // "Infantil"
    check_then_close(page->ChannelDialog(), page->ChannelDialog()->ChannelList());
    page->EditSelected(TableKind::Channels);
    QVERIFY(shown);
    shown = false;
    page->TablePages()->setCurrentIndex(1);
    page->TransponderGrid()->selectRow(0);
    check_then_close(page->TransponderDialog(), page->TransponderDialog()->ChannelList());
    page->EditSelected(TableKind::Transponders);
    QVERIFY(shown);
  }
};

QTEST_MAIN(DefaultLayoutTest)
#include "test_default_layout.moc"
