// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/timer.h"

#include <chrono>

namespace tevarro {

// Reads steady_clock, which wall-clock adjustments cannot move backwards, and truncates to whole
// milliseconds.
std::uint64_t SystemClock::NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace tevarro
