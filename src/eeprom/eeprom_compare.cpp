// SPDX-License-Identifier: GPL-3.0-or-later
#include "eeprom/eeprom_compare.h"

#include "shell/hex_text.h"

namespace tevarro {

// Lists the addresses where two images differ, and reduces such a list to a row count or to
// printable lines.
std::vector<EepromDifference> CompareEepromImages(const EepromImage& a, const EepromImage& b) {
  std::vector<EepromDifference> out;
  for (int address = 0; address < EepromImage::kSize; ++address)
    if (a.Cell(address) != b.Cell(address)) out.push_back({address, a.ByteAt(address), b.ByteAt(address)});
  return out;
}

int DifferingRowCount(const std::vector<EepromDifference>& differences) {
  int rows = 0, last_row = -1;
  for (const auto& d : differences) {
    const int row = d.address / EepromImage::kColumns;
    // Relies on address order, which keeps a row's differences together: rows 0, 0, 2 count as 2,
    // while 0, 2, 0 would count as 3.
    if (row != last_row) ++rows;
    last_row = row;
  }
  return rows;
}

std::string DifferenceLines(const std::vector<EepromDifference>& differences) {
  std::string out;
  for (const auto& d : differences)
    out += IntToHex(static_cast<std::uint64_t>(d.address), 3) + '\t' + IntToHex(d.a, 2) + '\t' + IntToHex(d.b, 2) + '\n';
  return out;
}

}  // namespace tevarro
