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
  std::int64_t progress = 0;
  std::int64_t progress_max = 0;
  // When the operation that counts progress against progress_max began (the clock's milliseconds);
  // none outside such an operation. Speed and time left are taken over the whole operation, not
  // over the block under way: a flash send is many short writes with erases between them.
  std::optional<std::uint64_t> started_ms;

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
