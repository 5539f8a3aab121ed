// SPDX-License-Identifier: GPL-3.0-or-later
// The text and HTML exports write whatever the tables hold, names from any image included.
#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/message_catalogue.h"
#include "shell/settings.h"
#include "shell/silent_dialogs.h"
#include "tuning/table_export.h"
#include "tuning/tuning_tables.h"

constexpr int kChannelRows = 41;
constexpr int kTransponderRows = 11;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tevarro::Settings settings;
  static tevarro::SilentDialogs dialogs;
  static const tevarro::MessageCatalogue catalogue;
  static tevarro::TuningTables& tables = []() -> tevarro::TuningTables& {
    // Fewer slots than a decoder's 1000 and 100: the code under test does not depend on the
    // count, and a full table per input would cost a thousand rows of formatting.
    settings.ChannelRowCount = kChannelRows;
    settings.TransponderRowCount = kTransponderRows;
    auto* t = new tevarro::TuningTables(settings, dialogs);
    t->SyncSlotCounts();
    return *t;
  }();
  // The input is a RAM table image: bare channel records from offset 0, every byte of a name
  // taken as it is.
  tables.EmptyTables();
  tables.image.Assign(std::span<const std::uint8_t>(data, size));
  tables.ParseRamTable();
  for (auto kind : {tevarro::TableKind::Channels, tevarro::TableKind::Transponders}) {
    (void)tevarro::ExportGridText(tables, kind, catalogue);
    (void)tevarro::ExportGridHtml(tables, kind, catalogue);
  }
  return 0;
}
