// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One-shot timers on the Qt event loop of the user-interface thread.
#include <QObject>
#include <QTimer>

#include "shell/timer.h"

namespace tevarro {

// A QObject so that its timer is its child; the timer is precise (the toolkit's default kind may
// fire up to 5% early, ending a 15 s reply time-out after 14.3 s).
class QtOneShotTimer final : public QObject, public OneShotTimer {
 public:
  QtOneShotTimer();
  void Start(int interval_ms) override;
  void Stop() override;
  bool IsActive() const override;
  void SetHandler(std::function<void()> handler) override;

 private:
  QTimer timer_{this};
  std::function<void()> handler_;
};

class QtTimerFactory final : public TimerFactory {
 public:
  std::unique_ptr<OneShotTimer> CreateTimer() override;
};

}  // namespace tevarro
