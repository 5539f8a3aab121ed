// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed program's answer to the repaint points of the long parallel and JTAG operations:
// draw what changed and handle the other pending window-system events (exposes, the window
// manager's pings), but neither user input nor serial data, so that the desktop never marks the
// window "not responding" and nothing re-enters the serial link. The work tabs stay disabled.
#include <QCoreApplication>
#include <QEventLoop>

#include "shell/host.h"

namespace tevarro {

class WindowKeepAlive final : public RepaintHost {
 public:
  void ShowProgressNow() override {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  }
};

}  // namespace tevarro
