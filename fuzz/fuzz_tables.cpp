// SPDX-License-Identifier: GPL-3.0-or-later
// Table images are raw memory dumps of any size and content: the search, the parse and the
// rebuild must never read or write outside the image. (RAM tables: see fuzz_table_export.)
#include <cstddef>
#include <cstdint>
#include <span>

#include "small_tables.h"
#include "tuning/tuning_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The tables and their slots are made once; every input starts from empty tables.
  static tevarro::fuzz::SmallTables small;
  static tevarro::TuningTables& tables = *small.tables;
  std::span<const std::uint8_t> bytes(data, size);
  tables.EmptyTables();
  tables.image.Assign(bytes);
  if (tables.ParseFlashTables(tables.image.Bytes(), false) == 0) {
    tables.BuildFlashImage();
    tables.AppendTables(bytes);
  }
  return 0;
}
