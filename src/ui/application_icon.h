// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon, built into the program in the sizes of the icon theme, so that a window
// shows it without an installed theme and without the toolkit's SVG plugin.
#include <QIcon>

namespace tevarro {

QIcon ApplicationIcon();

}  // namespace tevarro
