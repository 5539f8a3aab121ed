// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_keep_alive.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QVariant>

namespace tevarro {

namespace {

constexpr char kLiveProperty[] = "tevarroLiveDuringOperation";

bool IsFocusMove(const QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  return plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab);
}

// Installed on the application for the length of one refresh point.
class InputGate final : public QObject {
 public:
  InputGate() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputGate() override { QCoreApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!IsUserInput(event->type())) return false;
    // The window hands its input on to the widget it is for, which is where it is judged.
    if (receiver->isWindowType()) return false;
    // Tab moves the keyboard's focus, so that the stop button can be reached without a mouse.
    if (IsFocusMove(event)) return false;
    return !IsLiveDuringOperation(receiver);
  }
};

}  // namespace

void MarkLiveDuringOperation(QObject* widget) { widget->setProperty(kLiveProperty, true); }

bool IsLiveDuringOperation(const QObject* object) {
  for (; object != nullptr; object = object->parent()) {
    if (object->property(kLiveProperty).toBool()) return true;
  }
  return false;
}

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

void WindowKeepAlive::ShowProgressNow() {
  const InputGate gate;
  // Socket notifiers stay out: the serial port's data waits for the operation's end.
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

}  // namespace tevarro
