// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A request to stop a long operation. The operation polls it at its safe points only (between
// EEPROM rows, between upload bytes, between JTAG blocks, never inside one flash block's
// erase-program-verify) and ends there with the outcome Cancelled.
#include <atomic>

namespace tevarro {

class StopRequest {
 public:
  virtual ~StopRequest() = default;
  // True once a stop was asked for.
  virtual bool Requested() const = 0;
};

// The usual source: a stop button, or a signal handler (the flag is lock-free, so setting it is
// safe there).
class StopFlag final : public StopRequest {
 public:
  bool Requested() const override { return requested_.load(std::memory_order_relaxed); }
  void Request() { requested_.store(true, std::memory_order_relaxed); }
  void Clear() { requested_.store(false, std::memory_order_relaxed); }

 private:
  std::atomic<bool> requested_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
};

// For callers that offer no way to stop.
class NeverStop final : public StopRequest {
 public:
  bool Requested() const override { return false; }
};

}  // namespace tevarro
