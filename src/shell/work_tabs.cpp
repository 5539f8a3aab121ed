// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/work_tabs.h"

namespace tevarro {

// Stores the state before emitting, so a handler that asks Enabled() gets the new value.
void WorkTabs::DisableWorkTabs() {
  enabled_ = false;
  changed.Emit(false);
}

void WorkTabs::EnableWorkTabs() {
  enabled_ = true;
  changed.Emit(true);
}

}  // namespace tevarro
