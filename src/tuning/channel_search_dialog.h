// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the channel search window (TForm5) does: finds the next channel whose name holds a text.
#include <string_view>

#include "tuning/tuning_tables.h"

namespace tevarro {

// The first channel slot after after_slot whose name contains text, letters a-z compared
// without regard to case; 0 when there is none.
int FindChannelByName(const TuningTables& tables, std::string_view text, int after_slot);

}  // namespace tevarro
