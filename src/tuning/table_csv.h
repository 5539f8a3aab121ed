// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel and transponder grids as comma-separated values: UTF-8, a header row, then one row
// per slot up to the last used one, with the same eleven columns as the text export (slot number
// first). Cells holding a
// comma, a quote or a line break are quoted, with quotes doubled. A file read back fills the
// table of that page from slot 1 in file order, so rows reordered in a spreadsheet come back in
// their new order.
#include <string>
#include <string_view>
#include <vector>

#include "shell/message_catalogue.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

std::string ExportGridCsv(const TuningTables& tables, TableKind kind, const MessageCatalogue& catalogue);

// The rows of a CSV text, each a list of cells; false with the 1-based line of an unclosed quote.
bool ParseCsv(std::string_view text, std::vector<std::vector<std::string>>& rows, int& bad_line);

// Reads a CSV text into the table of kind: the header row is skipped, data row k fills slot k,
// slots after the last row become free slots. Empty slots at the end of the file (a file of every
// slot) are not counted against the table's size. Nothing changes unless the whole text is good; on
// a fault the message says what is wrong.
bool ImportGridCsv(TuningTables& tables, TableKind kind, std::string_view text, Message& error);

}  // namespace tevarro
