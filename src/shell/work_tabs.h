// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work-state gating: while an operation runs, every work page except "Imagen" ignores input.
#include "shell/observable.h"

namespace tevarro {

class WorkTabs {
 public:
  // Disables the eight work pages. There is no counter: one EnableWorkTabs undoes any number of these.
  void DisableWorkTabs();
  // Enables the same eight pages.
  void EnableWorkTabs();
  bool Enabled() const { return enabled_; }

  // Emitted with the new state whenever either call is made.
  Signal<bool> changed;

 private:
  bool enabled_ = true;
};

}  // namespace tevarro
