// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the tables in an image and naming their positions.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/decisions.h"  // SectionChoice

namespace tevarro {

// Where a table starts: its section base (a multiple of 0x10000) and the offset inside it. The
// table's signature lies 32 bytes after the position; its records start 68 bytes after it.
struct TablePosition {
  std::uint64_t base = 0;
  std::uint64_t offset = 0;
  std::uint64_t Value() const { return base + offset; }
  static TablePosition Of(std::uint64_t p) { return {p & ~std::uint64_t{0xFFFF}, p & 0xFFFF}; }
  bool operator==(const TablePosition&) const = default;
};

// The first position p >= start, with p + 50 inside the image, whose bytes p+32..p+34 and
// p+48..p+50 both hold the three-character signature; -1 when there is none.
std::int64_t FindTableSignature(std::span<const std::uint8_t> image, std::string_view signature,
                                std::uint64_t start);

// The tables of one kind, at most one per section (the first in each), as the chooser lists them:
// channel positions with at least 6 hex digits, transponder positions with at least 2.
std::vector<SectionChoice> ListTables(std::span<const std::uint8_t> image, std::string_view signature);

// "1A (1A1250)": the section number, then the signature's position (the section base when the
// table starts at it). What a parse shows.
std::string ParsedPositionText(const TablePosition& p);
// "1A (1A0000)": what a rebuild shows after moving a table to a section base.
std::string SectionPositionText(std::uint64_t base);
// "1A (1A0000)" with at least 1 and 5 digits: what an append leaves shown.
std::string AppendedPositionText(std::uint64_t base);

}  // namespace tevarro
