#include "ui/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace tevarro {

namespace {

bool TakesWheelAsEdit(const QWidget* w) {
  if (qobject_cast<const QScrollBar*>(w) != nullptr) return false;  // scrolling is what it is for
  return qobject_cast<const QComboBox*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
         qobject_cast<const QAbstractSlider*>(w) != nullptr;
}

class WheelGuard final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    auto* control = static_cast<QWidget*>(watched);
    if (control->hasFocus()) return false;
    // Hand the wheel up, position translated, to the first parent that takes it (the page's scroll
    // area or a grid), then mark it taken so that the toolkit does not pass it up a second time.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    QPointF at = wheel->position();
    for (QWidget* w = control; !w->isWindow() && w->parentWidget() != nullptr; w = w->parentWidget()) {
      at = w->mapToParent(at);
      QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
      passed.ignore();
      QCoreApplication::sendEvent(w->parentWidget(), &passed);
      if (passed.isAccepted()) break;
    }
    event->accept();
    return true;
  }
};

}  // namespace

void GuardWheelEdits(QWidget* root) {
  // One guard per root, found again by name when a root is guarded a second time.
  static constexpr char kName[] = "tevarro-wheel-guard";
  QObject* guard = root->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
  if (guard == nullptr) {
    guard = new WheelGuard(root);
    guard->setObjectName(kName);
  }
  QList<QWidget*> controls = root->findChildren<QWidget*>();
  controls.prepend(root);
  for (QWidget* w : controls) {
    if (!TakesWheelAsEdit(w)) continue;
    // Without wheel focus the wheel cannot hand a control the focus, and so the edit, by itself.
    if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
    w->removeEventFilter(guard);
    w->installEventFilter(guard);
  }
}

}  // namespace tevarro
