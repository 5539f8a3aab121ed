// SPDX-License-Identifier: GPL-3.0-or-later
// Table images are raw memory dumps of any size and content: the search, the parse and the
// rebuild must never read or write outside the image.
#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/silent_dialogs.h"
#include "shell/settings.h"
#include "tuning/tuning_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tevarro::Settings settings;
  tevarro::SilentDialogs dialogs;
  std::span<const std::uint8_t> bytes(data, size);
  {
    tevarro::TuningTables tables(settings, dialogs);
    tables.SyncSlotCounts();
    tables.image.Assign(bytes);
    if (tables.ParseFlashTables(tables.image.Bytes(), false) == 0) {
      tables.BuildFlashImage();
      tables.AppendTables(bytes);
    }
  }
  {
    tevarro::TuningTables tables(settings, dialogs);
    tables.SyncSlotCounts();
    tables.image.Assign(bytes);
    tables.ParseRamTable();
  }
  return 0;
}
