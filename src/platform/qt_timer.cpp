// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_timer.h"

namespace tevarro {

// Runs a handler once per Start on a precise Qt timer. The handler is looked up at time-out, so
// one set after Start still counts and an empty one is skipped; starting again while active
// restarts the wait.
QtOneShotTimer::QtOneShotTimer() {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    if (handler_) handler_();
  });
}

void QtOneShotTimer::Start(int interval_ms) { timer_.start(interval_ms); }
void QtOneShotTimer::Stop() { timer_.stop(); }
bool QtOneShotTimer::IsActive() const { return timer_.isActive(); }
void QtOneShotTimer::SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

std::unique_ptr<OneShotTimer> QtTimerFactory::CreateTimer() { return std::make_unique<QtOneShotTimer>(); }

}  // namespace tevarro
