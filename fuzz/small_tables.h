// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tuning tables the table fuzzers work on, built once per process.
#include <memory>

#include "shell/settings.h"
#include "shell/silent_dialogs.h"
#include "tuning/tuning_tables.h"

namespace tevarro::fuzz {

// Fewer slots than a decoder's 1000 and 100: the code under test does not depend on the count,
// and a full table per input would cost a thousand rows of formatting.
struct SmallTables {
  SmallTables() {
    settings.ChannelRowCount = 41;
    settings.TransponderRowCount = 11;
    tables = std::make_unique<TuningTables>(settings, dialogs);
    tables->SyncSlotCounts();
  }

  Settings settings;
  SilentDialogs dialogs;
  std::unique_ptr<TuningTables> tables;
};

}  // namespace tevarro::fuzz
