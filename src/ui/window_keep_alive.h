// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed program's answer to the refresh points of the long parallel and JTAG operations:
// draw what changed and handle the other pending window-system events (exposes, the window
// manager's pings, a close request), so that the desktop never marks the window "not
// responding", but no serial data and no user input, so that nothing re-enters the links. The one
// exception is the controls marked live: the stop button, and the question asked when the window
// is closed mid-operation. Input meant for anything else is dropped, not kept for later: a click
// on a disabled page during the operation must not start something once it has ended.
#include <QEvent>
#include <QObject>

#include "shell/host.h"

class QWidget;

namespace tevarro {

// Lets input reach widget (and whatever it holds) at the refresh points.
void MarkLiveDuringOperation(QObject* widget);
bool IsLiveDuringOperation(const QObject* object);

// Whether event is input from the user (pointer, keys, shortcuts, touch, drag and drop).
bool IsUserInput(QEvent::Type type);

class WindowKeepAlive final : public RepaintHost {
 public:
  void ShowProgressNow() override;
};

}  // namespace tevarro
