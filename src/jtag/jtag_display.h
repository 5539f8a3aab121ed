// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the JTAG page shows while an operation runs: the status values (task, address, errors,
// speed, time left) and the progress bar. The core keeps them as numbers and sets them at its
// refresh points; a host words them (StatusTexts) in its language and draws.
#include <cstdint>
#include <optional>

#include "shell/message.h"
#include "shell/observable.h"

namespace tevarro {

struct JtagDisplay {
  Message task;                          // empty while no transfer runs
  std::optional<std::uint32_t> address;  // shown as eight hex digits
  std::optional<int> errors;
  std::optional<double> speed;           // KiB per second
  std::optional<std::int64_t> seconds_left;
  // A write shows its units after a space ("12.50 Kb/seg"), a read without one ("12.50Kb/seg").
  bool spaced_units = false;
  std::int64_t progress = 0;
  std::int64_t progress_max = 0;

  // Every status value emptied and the bar at 0 (the end of a transfer).
  void Clear();

  // Emitted after each change of several fields at once.
  Signal<> changed;
  void Changed() const { changed.Emit(); }
};

// The five status values as the page shows them; an empty message for a value not set.
struct JtagStatusTexts {
  Message task;
  Message address;
  Message errors;
  Message speed;
  Message time_left;
};
JtagStatusTexts StatusTexts(const JtagDisplay& display);

}  // namespace tevarro
