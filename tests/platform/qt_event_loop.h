// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Qt application for the platform tests and a bounded wait on its event loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace tevarro::testing {

// The process's application object, created on first use.
inline QCoreApplication& TestApplication() {
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "tevarro-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }
  return *QCoreApplication::instance();
}

// Runs the event loop until done() holds or limit_ms passed (a safety bound, not a measurement);
// returns done().
inline bool RunEventsUntil(const std::function<bool()>& done, int limit_ms = 10000) {
  TestApplication();
  QTimer tick;  // wakes the loop now and then so that the bound is checked
  tick.start(10);
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < limit_ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

}  // namespace tevarro::testing
