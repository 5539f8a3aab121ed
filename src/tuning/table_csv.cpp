// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/table_csv.h"

#include "shell/text_encoding.h"
#include "shell/own_texts.h"
#include "tuning/table_export.h"

namespace tevarro {

namespace {

constexpr std::size_t kCsvColumns = 11;

std::string CsvCell(const std::string& text) {
  const bool blank_edge = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  if (text.find_first_of(",\"\r\n") == std::string::npos && !blank_edge) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    if (c < 0x80) n = 0;
    else if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) n = 2;
    else if (c >= 0xF0 && c <= 0xF4) n = 3;
    else return false;
    if (i + n >= s.size() && n > 0) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

// A row (slot number first) of a slot with no channel or transponder in it, by the same fields
// that tell a free slot in the table.
bool BlankSlot(TableKind kind, const std::vector<std::string>& cells) {
  auto cell = [&cells](int field) -> const std::string& { return cells[static_cast<std::size_t>(field + 1)]; };
  const bool channels = kind == TableKind::Channels;
  const int keys[3] = {channels ? int{kChannelTrsp} : int{kFrec}, channels ? int{kSid} : int{kTransponderTrsp},
                       channels ? int{kVpid} : int{kNet}};
  bool empty = true, zero = true;
  for (int k : keys) {
    empty = empty && cell(k).empty();
    zero = zero && cell(k) == "0";
  }
  return empty || zero;
}

}  // namespace

std::string ExportGridCsv(const TuningTables& tables, TableKind kind, const MessageCatalogue& catalogue) {
  std::string out;
  const auto headings = GridHeadings(kind, catalogue);
  for (std::size_t c = 0; c < headings.size(); ++c) out += (c ? "," : "") + CsvCell(headings[c]);
  out += "\r\n";
  // Up to the last used slot: the run of empty slots after a table is left out, and a blank slot
  // between used ones stays, so that file row k is still slot k when the file is read back.
  for (int s = 1; s <= tables.LastUsedSlot(kind); ++s) {
    out += std::to_string(s);
    for (const auto& field : tables.Row(kind, s).fields) out += ',' + CsvCell(field);
    out += "\r\n";
  }
  return out;
}

bool ParseCsv(std::string_view text, std::vector<std::vector<std::string>>& rows, int& bad_line) {
  rows.clear();
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false, row_started = false;
  int line = 1, quote_line = 0;
  auto end_row = [&] {
    row.push_back(std::move(cell));
    cell.clear();
    rows.push_back(std::move(row));
    row.clear();
    row_started = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        cell += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      quote_line = line;
      row_started = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
      row_started = true;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++line;
      // A blank line is no row (spreadsheets often end the file with one).
      if (row_started || !cell.empty()) end_row();
    } else {
      cell += c;
      row_started = true;
    }
  }
  if (quoted) {
    bad_line = quote_line;
    return false;
  }
  if (row_started || !cell.empty()) end_row();
  return true;
}

bool ImportGridCsv(TuningTables& tables, TableKind kind, std::string_view text, Message& error) {
  const Settings& settings = tables.settings();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!ValidUtf8(text)) {
    error = Message(OwnText::CsvNotUtf8);
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  int bad_line = 0;
  if (!ParseCsv(text, rows, bad_line)) {
    error = Message(OwnText::CsvUnclosedQuote, {std::to_string(bad_line)});
    return false;
  }
  if (rows.empty()) {
    error = Message(OwnText::CsvNoHeader);
    return false;
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].size() != kCsvColumns) {
      error = Message(OwnText::CsvBadColumns, {std::to_string(r + 1), std::to_string(rows[r].size())});
      return false;
    }
  }
  std::size_t data_rows = rows.size() - 1;
  // A file written with every slot (or with more slots than the table has now) ends in empty
  // slots: those carry nothing and are not counted.
  while (data_rows > 0 && BlankSlot(kind, rows[data_rows])) --data_rows;
  if (data_rows > static_cast<std::size_t>(tables.SlotCount(kind))) {
    error = Message(OwnText::CsvTooManyRows, {std::to_string(data_rows), std::to_string(tables.SlotCount(kind))});
    return false;
  }
  for (int s = 1; s <= tables.SlotCount(kind); ++s) {
    TableRow row;
    if (static_cast<std::size_t>(s) <= data_rows) {
      const auto& cells = rows[static_cast<std::size_t>(s)];
      // Texts are kept as the table file can hold them: what cannot be written in Windows-1252
      // shows now as it will after a save.
      for (std::size_t f = 0; f < row.fields.size(); ++f) row.fields[f] = Cp1252ToUtf8(Utf8ToCp1252(cells[f + 1]));
    } else {
      row.fields = kind == TableKind::Channels ? EmptyChannelFields(settings.SatA)
                                               : EmptyTransponderFields(settings.SymbolRateTable, settings.SatA);
    }
    tables.SetRow(kind, s, std::move(row));
  }
  if (kind == TableKind::Channels) tables.RecolourChannelRows();
  return true;
}

}  // namespace tevarro
