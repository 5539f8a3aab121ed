// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text and HTML exports of a tuning grid: the header row, then one row per slot, each starting
// with the slot-number column. Both are written in Windows-1252, like the table names they hold.
#include <array>
#include <string>

#include "shell/message_catalogue.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

// Catalogue keys of the column headings after the slot-number column.
inline constexpr std::array<Key, 10> kChannelHeaderKeys = {
    Key::NameHeading, Key::ChannelTransponderHeading, Key::SidHeading, Key::VpidHeading, Key::ApidHeading,
    Key::VecmHeading, Key::AecmHeading, Key::PcrHeading, Key::StatusHeading, Key::SatelliteHeading};
inline constexpr std::array<Key, 10> kTransponderHeaderKeys = {
    Key::FrequencyHeading, Key::TransponderNumberHeading, Key::NetworkHeading, Key::FecHeading,
    Key::PolarityHeading, Key::SymbolRateHeading, Key::Tone22kHeading, Key::ChannelCountHeading,
    Key::BandHeading, Key::SatelliteHeading};

// The grid colours the HTML export names: the grid's own, and the fixed header cells'.
inline constexpr std::uint32_t kGridColour = kRowWhite;
inline constexpr std::uint32_t kFixedCellColour = Rgb(240, 240, 240);

// The eleven headings of a grid (the slot-number column's is empty).
std::array<std::string, 11> GridHeadings(TableKind kind, const MessageCatalogue& catalogue);

// Every row from the heading on, every cell followed by TAB, every row by CR LF.
std::string ExportGridText(const TuningTables& tables, TableKind kind, const MessageCatalogue& catalogue);
// One HTML table, channel rows in their colours.
std::string ExportGridHtml(const TuningTables& tables, TableKind kind, const MessageCatalogue& catalogue);

// "&", "<", ">" and the Latin-1 characters 160..255 as named character references (cp1252 in and out).
std::string HtmlEscape(const std::string& cp1252);

}  // namespace tevarro
