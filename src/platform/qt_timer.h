// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One-shot timers on the Qt event loop of the user-interface thread.
#include <QTimer>

#include "shell/timer.h"

namespace tevarro {

class QtOneShotTimer final : public OneShotTimer {
 public:
  QtOneShotTimer();
  void Start(int interval_ms) override;
  void Stop() override;
  bool IsActive() const override;
  void SetHandler(std::function<void()> handler) override;

 private:
  QTimer timer_;
  std::function<void()> handler_;
};

class QtTimerFactory final : public TimerFactory {
 public:
  std::unique_ptr<OneShotTimer> CreateTimer() override;
};

}  // namespace tevarro
