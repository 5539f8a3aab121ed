/*
 * Rolls the mouse wheel over the controls of the main window and checks that a control without
 * focus keeps its value, while one the user has clicked can be changed. The first test walks every
 * page and tries each visible, enabled control of the editable kinds, then looks at the session's
 * data for stray edits. The second follows one slider: unfocused, the wheel scrolls the area
 * around it; after a click, it moves the slider. Small helpers read a control's value, send the
 * wheel event and find the scroll area.
 */
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "session/session.h"
#include "sim/demo_tables.h"
#include "support/fake_host.h"
#include "ui/configuration_page.h"
#include "ui/eeprom_page.h"
#include "ui/main_window.h"
#include "ui/tuning_page.h"

using namespace tevarro;

namespace {

// What a roll of the wheel could change on a control, as text.
QString ValueOf(QWidget* w) {
  if (auto* c = qobject_cast<QComboBox*>(w)) return QString::number(c->currentIndex()) + "|" + c->currentText();
  if (auto* s = qobject_cast<QAbstractSlider*>(w)) return QString::number(s->value());
  if (auto* b = qobject_cast<QAbstractSpinBox*>(w)) return b->text();
  return {};
}

// A scroll bar is a QAbstractSlider too, but scrolling is its purpose, so it is excluded first.
bool IsWheelEditable(QWidget* w) {
  return qobject_cast<QScrollBar*>(w) == nullptr &&
         (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractSpinBox*>(w));
}

void Roll(QWidget* w, int steps) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  // One notch of a common wheel is 120 units; positive steps roll up, negative ones down.
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  // sendEvent delivers at once, so the caller can compare values on the next line.
  QApplication::sendEvent(w, &e);
}

// Finds the nearest scroll area among the ancestors, or null when there is none.
QScrollArea* ScrollAreaAround(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
    if (auto* a = qobject_cast<QScrollArea*>(p)) return a;
  return nullptr;
}

}  // namespace

class WheelGuardTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;

 private Q_SLOTS:
  void WheelOverAnUnfocusedControlEditsNothingOnAnyPage() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    auto image = sim::DemoFlashTableImage();
    testing::WriteFileBytes(host_.dir.str() + "demo.rcs", std::string(image.begin(), image.end()));
    TForm1 w(session);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // With tables loaded, the controls that need them are enabled and take part in the check.
    QVERIFY(session.tuning_tab.LoadFile(host_.dir.str() + "demo.rcs", kLoadFlashFilter));
    w.EepromView()->SubPages()->setCurrentIndex(1);  // "Datos Interpretados"

    int checked = 0;
    for (int p = 0; p < kNumPages; ++p) {
      w.Pages()->setCurrentIndex(p);
      QTest::qWait(10);
      for (QWidget* c : w.Page(static_cast<PageIndex>(p))->findChildren<QWidget*>()) {
        if (!IsWheelEditable(c) || !c->isVisible() || !c->isEnabled()) continue;
        // Takes the focus away from the control before each try.
        w.Pages()->tabBar()->setFocus();
        const QString before = ValueOf(c);
        // One notch down and two up: a control in mid-range that reacted would end a notch away
        // instead of returning to its old value.
        Roll(c, -1);
        Roll(c, 1);
        Roll(c, 1);
        QVERIFY2(ValueOf(c) == before, qPrintable(c->objectName() + " " + c->metaObject()->className() +
                                                   " on page " + QString::number(p)));
        ++checked;
      }
    }
    // The country list, the delays and the encryption list are among them.
    QVERIFY(checked > 40);
    // Each of the 128 rows is 16 bytes, 32 hex digits, all still FF as in an erased image.
    for (int row = 0; row < 128; ++row) QCOMPARE(session.eeprom_image.RowText(row), std::string(32, 'F'));
    QCOMPARE(session.tuning_tables.Channel(1).fields[kSta], std::string("06"));
  }

  void WheelScrollsThePageButEditsAControlTheUserClicked() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    TForm1 w(session);
    // Small enough that the configuration page has to scroll, which the check on the scroll bar's
    // maximum confirms.
    w.resize(756, 570);
    w.Pages()->setCurrentIndex(kPageConfiguration);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QSlider* slider = w.ConfigurationView()->Slider(TrackBarId::RetardoNegociacion1);
    QScrollArea* area = ScrollAreaAround(slider);
    QVERIFY(area != nullptr);
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    const int value = slider->value();
    const int scrolled = area->verticalScrollBar()->value();
    // The roll down leaves the slider alone and moves the area's scroll bar instead.
    Roll(slider, -1);
    QCOMPARE(slider->value(), value);
    QVERIFY(area->verticalScrollBar()->value() > scrolled);

    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
    QVERIFY(slider->hasFocus());
    // The click may move the slider by itself, so the value to compare with is read again after
    // it.
    const int clicked = slider->value();
    Roll(slider, 1);
    QVERIFY(slider->value() != clicked);
  }
};

QTEST_MAIN(WheelGuardTest)
#include "test_wheel_guard.moc"
