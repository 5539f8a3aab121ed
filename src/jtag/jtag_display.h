// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the JTAG page shows while an operation runs: the status values (task, address, errors,
// speed, time left) and the progress bar. The core sets them and asks for a repaint at its refresh points; the page draws.
#include <cstdint>
#include <string>

#include "shell/observable.h"

namespace tevarro {

struct JtagDisplay {
  std::string task;
  std::string errors;
  std::int64_t progress = 0;
  std::int64_t progress_max = 0;
  std::string speed;
  std::string time_left;
  std::string address;

  // Emitted after each change of several fields at once.
  Signal<> changed;
  void Changed() const { changed.Emit(); }
};

}  // namespace tevarro
