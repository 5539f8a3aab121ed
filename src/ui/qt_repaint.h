// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The repaint points of the synchronous parallel and JTAG operations: the changed controls have
// drawn themselves; here the window system's other events are handled too, except user input and
// socket notifications (the serial port's data), so that the desktop never marks the window as
// not responding and nothing re-enters the serial link. The work tabs stay disabled meanwhile.
#include "shell/host.h"

namespace tevarro {

class QtRepaint final : public RepaintHost {
 public:
  void ShowProgressNow() override;
};

}  // namespace tevarro
