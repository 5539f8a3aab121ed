// SPDX-License-Identifier: GPL-3.0-or-later
#include "workshop/wall_clock.h"

#include <ctime>

namespace tevarro {

// Takes whole seconds from the system clock and formats such counts as UTC text.
std::int64_t SystemWallClock::UtcSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string IsoUtc(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // gmtime_r fails when the year does not fit tm; callers then get this all-zero date.
  if (gmtime_r(&t, &parts) == nullptr) return "0000-00-00T00:00:00Z";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace tevarro
