// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_repaint.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace tevarro {

// Handles pending events once and returns, leaving user input and socket notifications queued for
// later.
void QtRepaint::ShowProgressNow() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

}  // namespace tevarro
