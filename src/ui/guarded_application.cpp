// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/guarded_application.h"

#include <QMessageBox>
#include <exception>

namespace tevarro {

// Wraps Qt's event delivery in a try block: an exception from a handler is turned into text for
// sink_, by default a modal message box, and notify then returns false, as for an event nobody
// handled.
GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
  sink_ = [](const std::string& text) { QMessageBox::critical(nullptr, "Tevarro", QString::fromStdString(text)); };
}

std::string GuardedApplication::EscapedErrorText(const char* what) {
  return std::string("The operation failed: ") + what;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    sink_(EscapedErrorText(e.what()));
  } catch (...) {
    sink_(EscapedErrorText("an unexpected error"));
  }
  return false;
}

}  // namespace tevarro
