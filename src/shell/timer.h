// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time as the core sees it: one-shot timers delivered on the user-interface thread and a
// monotonic millisecond clock. Tests substitute both so that a 15 s time-out takes no time.
#include <cstdint>
#include <functional>
#include <memory>

namespace tevarro {

class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  // (Re)starts the count: the handler runs once, interval_ms from now, unless stopped.
  virtual void Start(int interval_ms) = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;
  // The handler called on expiry, on the user-interface thread.
  virtual void SetHandler(std::function<void()> handler) = 0;
};

class TimerFactory {
 public:
  virtual ~TimerFactory() = default;
  virtual std::unique_ptr<OneShotTimer> CreateTimer() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since an arbitrary origin.
  virtual std::uint64_t NowMs() = 0;
};

// The operating system's monotonic clock.
class SystemClock final : public Clock {
 public:
  std::uint64_t NowMs() override;
};

}  // namespace tevarro
