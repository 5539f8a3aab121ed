// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/table_export.h"

#include "shell/hex.h"
#include "shell/text_encoding.h"

namespace tevarro {

namespace {

// Indexed by character code minus 160, so the order and the count of 96 must stay: 241 takes
// element 81, "ntilde".
constexpr std::array<const char*, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// HTML writes a colour as six hex digits, two per component, hence the width.
std::string ColourHex(std::uint32_t rgb) { return IntToHex(rgb, 6); }

// A name read from an image may hold any byte: a line break or a TAB in a cell would split its
// row or shift its columns, so the text export writes each of them as a space.
std::string OneLineCell(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return text;
}

// Column 0 is the slot number, which is not stored in the row; columns 1..10 are fields 0..9.
std::string SlotCell(TableKind kind, int slot, const TuningTables& t, int column) {
  if (column == 0) return std::to_string(slot);
  return t.Row(kind, slot).fields[static_cast<std::size_t>(column - 1)];
}

}  // namespace

std::array<std::string, 11> GridHeadings(TableKind kind, const MessageCatalogue& catalogue) {
  const auto& keys = kind == TableKind::Channels ? kChannelHeaderKeys : kTransponderHeaderKeys;
  std::array<std::string, 11> h;
  // The shift by one leaves h[0] empty above the slot numbers, keeping each heading over its
  // column.
  for (std::size_t i = 0; i < keys.size(); ++i) h[i + 1] = catalogue.Text(keys[i]);
  return h;
}

std::string ExportGridText(const TuningTables& tables, TableKind kind, const MessageCatalogue& catalogue) {
  std::string out;
  for (const auto& h : GridHeadings(kind, catalogue)) out += Utf8ToCp1252(h) + '\t';
  out += "\r\n";
  for (int s = 1; s <= tables.SlotCount(kind); ++s) {
    // Conversion comes first, so the clean-up sees the very bytes that are written. Empty cells
    // still get their TAB, which keeps later columns in place.
    for (int c = 0; c < 11; ++c) out += OneLineCell(Utf8ToCp1252(SlotCell(kind, s, tables, c))) + '\t';
    out += "\r\n";
  }
  return out;
}

// Works byte by byte, so the text must already be in cp1252: "ñ" in UTF-8 is two bytes and would
// come out as two references. Quotes pass unchanged, so the result suits text between tags, not
// attribute values.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, bytes from 128 up are negative and would fail the >= 160 test below.
    auto c = static_cast<unsigned char>(ch);
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c >= 160) out += std::string("&") + kLatin1Names[c - 160] + ';';
    else out += ch;
  }
  return out;
}

std::string ExportGridHtml(const TuningTables& tables, TableKind kind, const MessageCatalogue& catalogue) {
  std::string out = "<table bgcolor=#" + ColourHex(kGridColour) + ">\r\n";
  auto cell = [&](bool fixed, std::uint32_t colour, const std::string& text) {
    out += fixed ? "  <th" : "  <td";
    out += " align=center";
    // The table tag already sets the grid colour, so only cells that differ from it name their
    // own.
    if (colour != kGridColour) out += " bgcolor=#" + ColourHex(colour);
    out += ">\r\n";
    out += HtmlEscape(Utf8ToCp1252(text));
    out += "\r\n";
    out += fixed ? "  </th>\r\n" : "  </td>\r\n";
  };
  out += " <tr>\r\n";
  for (const auto& h : GridHeadings(kind, catalogue)) cell(true, kFixedCellColour, h);
  out += " </tr>\r\n";
  for (int s = 1; s <= tables.SlotCount(kind); ++s) {
    out += " <tr>\r\n";
    // Only channel rows carry a colour of their own; transponder rows use the grid's and so get no
    // bgcolor.
    const std::uint32_t colour = kind == TableKind::Channels ? tables.Channel(s).colour : kGridColour;
    // The slot number is a header cell in the fixed colour, so the row's colour starts at column
    // 1.
    for (int c = 0; c < 11; ++c) cell(c == 0, c == 0 ? kFixedCellColour : colour, SlotCell(kind, s, tables, c));
    out += " </tr>\r\n";
  }
  out += "</table>\r\n";
  return out;
}

}  // namespace tevarro
