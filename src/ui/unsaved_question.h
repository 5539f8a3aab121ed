// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question before work that is neither saved nor sent is closed, loaded over or received
// over: Save (the holder's "Guardar como...", going on only once it is saved), Discard, or Cancel
// (also Escape).
#include <vector>

#include "session/unsaved_work.h"

class QWidget;

namespace tevarro {

class Session;

// True to go on. Nothing is asked when none of holders has unsaved work.
bool KeepUnsavedWork(QWidget* parent, Session& session, const std::vector<DataHolder>& holders, Replacing what);

}  // namespace tevarro
