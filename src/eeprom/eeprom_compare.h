// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparing two EEPROM images cell by cell: what "Comparar con archivo..." marks in the hex
// editor and what `tevarro-cli eeprom diff` prints.
#include <cstdint>
#include <string>
#include <vector>

#include "eeprom/eeprom_image.h"

namespace tevarro {

struct EepromDifference {
  int address;
  std::uint8_t a;
  std::uint8_t b;
};

// Every address whose cells differ (as texts, so a malformed cell never passes for FF), in
// address order, with both bytes as EepromBytes gives them.
std::vector<EepromDifference> CompareEepromImages(const EepromImage& a, const EepromImage& b);

// How many distinct rows the differences fall in.
int DifferingRowCount(const std::vector<EepromDifference>& differences);

// One line per difference: OFFSET<TAB>A<TAB>B with three hex digits, then two each.
std::string DifferenceLines(const std::vector<EepromDifference>& differences);

}  // namespace tevarro
