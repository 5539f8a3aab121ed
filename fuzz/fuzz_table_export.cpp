// SPDX-License-Identifier: GPL-3.0-or-later
// The text and HTML exports write whatever the tables hold, names from any image included.
#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/message_catalogue.h"
#include "small_tables.h"
#include "tuning/table_export.h"
#include "tuning/tuning_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tevarro::fuzz::SmallTables small;
  static const tevarro::MessageCatalogue catalogue;
  static tevarro::TuningTables& tables = *small.tables;
  if (size == 0) return 0;
  // The first byte picks the export: text or HTML, channels or transponders. The rest is a RAM
  // table image: bare channel records from offset 0, every byte of a name taken as it is.
  const bool html = (data[0] & 1) != 0;
  const auto kind = (data[0] & 2) != 0 ? tevarro::TableKind::Transponders : tevarro::TableKind::Channels;
  tables.EmptyTables();
  tables.image.Assign(std::span<const std::uint8_t>(data + 1, size - 1));
  tables.ParseRamTable();
  if (html) {
    (void)tevarro::ExportGridHtml(tables, kind, catalogue);
  } else {
    (void)tevarro::ExportGridText(tables, kind, catalogue);
  }
  return 0;
}
