// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date and time a workshop record and a backup set carry: UTC, whatever the bench's time zone,
// so that records from several PCs sort together.
#include <cstdint>
#include <string>

namespace tevarro {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Seconds since 1970-01-01T00:00:00Z.
  virtual std::int64_t UtcSeconds() = 0;
};

class SystemWallClock final : public WallClock {
 public:
  std::int64_t UtcSeconds() override;
};

// "2024-05-17T09:30:05Z" (ISO 8601, UTC).
std::string IsoUtc(std::int64_t seconds);

}  // namespace tevarro
