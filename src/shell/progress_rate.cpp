// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress_rate.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tevarro {

ProgressEstimate EstimateProgress(std::uint64_t done, std::uint64_t total, std::uint64_t elapsed_ms) {
  ProgressEstimate e;
  if (elapsed_ms == 0) return e;
  const double rate = static_cast<double>(done) / (static_cast<double>(elapsed_ms) / 1000.0);
  e.bytes_per_second = rate;
  if (done >= total) {
    e.seconds_left = 0;
  } else if (rate > 0) {
    // Rounded up: a last half second still to go is not "0", which reads as finished (or hung).
    const double left = std::ceil(static_cast<double>(total - done) / rate);
    e.seconds_left = std::max<std::int64_t>(1, static_cast<std::int64_t>(left));
  }
  return e;
}

Message SpeedText(double bytes_per_second) {
  // Hundredths of a KB (1 KB = 1024 bytes), rounded, so that 9.999 shows as 10,00 and not 9,100.
  const auto hundredths = static_cast<std::uint64_t>(std::llround(std::max(0.0, bytes_per_second) * 100.0 / 1024.0));
  const auto cents = static_cast<unsigned>(hundredths % 100);
  const char decimals[] = {static_cast<char>('0' + cents / 10), static_cast<char>('0' + cents % 10), '\0'};
  return Message(OwnText::SpeedKilobytes, {std::to_string(hundredths / 100), std::string(decimals)});
}

Message SecondsLeftText(std::int64_t seconds) { return Message(OwnText::SecondsLeft, {std::to_string(seconds)}); }

}  // namespace tevarro
