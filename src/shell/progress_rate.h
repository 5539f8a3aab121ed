// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Speed and time left of a long operation, from the rate it has kept since it started. Every page
// words them the same way: speed in KB/s (1 KB = 1024 bytes) with the language's decimal
// separator, time left in whole seconds.
#include <cstdint>
#include <optional>

#include "shell/message.h"

namespace tevarro {

struct ProgressEstimate {
  std::optional<double> bytes_per_second;  // none before any time has passed
  // None while nothing is known yet (no time passed, or nothing done); never 0 while work is left.
  std::optional<std::int64_t> seconds_left;
};

// done of total units (bytes) after elapsed_ms since the operation started.
ProgressEstimate EstimateProgress(std::uint64_t done, std::uint64_t total, std::uint64_t elapsed_ms);

// "12,34 KB/s" in Spanish, "12.34 KB/s" in English.
Message SpeedText(double bytes_per_second);
// "12 seg" in Spanish, "12 s" in English.
Message SecondsLeftText(std::int64_t seconds);

}  // namespace tevarro
