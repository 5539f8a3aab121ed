// SPDX-License-Identifier: GPL-3.0-or-later
#include "eeprom/eeprom_image.h"

#include <algorithm>
#include <cctype>

#include "shell/catalogue_keys.h"
#include "shell/hex.h"

namespace tevarro {

namespace {

// Stores the EEPROM grid as cell texts and converts them to and from bytes and row strings.
// Changes made after construction go into the cells first and are then announced through one
// rows_changed signal, so a listener reads the finished state. Bad text is stored as it comes and
// found later by the validity checks. Cell editing shares one remembered byte, so BeginEdit must
// run before the calls that restore it.
bool InRange(int address) { return address >= 0 && address < EepromImage::kSize; }

}  // namespace

// The length test comes first because the conversion alone would also accept text of other
// lengths.
bool IsHexByteText(std::string_view text) { return text.size() == 2 && HexToInt64(text) >= 0; }

EepromImage::EepromImage() { cells_.fill("FF"); }

void EepromImage::Changed(int first_address, int last_address) {
  // Integer division turns addresses into rows: 0x7FF / 16 gives row 127.
  rows_changed.Emit(first_address / kColumns, last_address / kColumns);
}

void EepromImage::SetCell(int address, std::string text) {
  if (!InRange(address)) return;
  cells_[static_cast<std::size_t>(address)] = std::move(text);
  Changed(address, address);
}

void EepromImage::SetByte(int address, std::uint8_t value) { SetCell(address, IntToHex(value, 2)); }

std::uint8_t EepromImage::ByteAt(int address) const {
  return static_cast<std::uint8_t>(HexToInt64(Cell(address)) & 0xFF);
}

void EepromImage::ClearEepromGrid() {
  cells_.fill("FF");
  Changed(0, kSize - 1);
}

bool EepromImage::IsErased() const {
  return std::all_of(cells_.begin(), cells_.end(), [](const std::string& c) { return c == "FF"; });
}

void EepromImage::FillEepromGrid(const std::uint8_t* bytes, int start, int count) {
  int first = std::max(start, 0);
  // Clipping keeps each byte at its own address: start -4 with count 20 fills cells 0 to 15 from
  // bytes[4] on, and start 2040 with count 16 fills only the last 8. An empty range emits nothing.
  int end = std::min(start + count, kSize);
  if (first >= end) return;
  for (int a = first; a < end; ++a) cells_[static_cast<std::size_t>(a)] = IntToHex(bytes[a - start], 2);
  Changed(first, end - 1);
}

std::optional<int> EepromImage::FirstBadCell() const {
  for (int a = 0; a < kSize; ++a) {
    if (!IsHexByteText(Cell(a))) return a;
  }
  return std::nullopt;
}

bool EepromImage::CheckEepromGrid(Message& error) const {
  auto bad = FirstBadCell();
  if (!bad) return true;
  error = Message(Key::TheAddress) + IntToHex(static_cast<std::uint64_t>(*bad), 3) + Key::HoldsABadValue;
  return false;
}

std::string EepromImage::RowText(int row) const {
  std::string text;
  text.reserve(kColumns * 2);
  for (int c = 0; c < kColumns; ++c) text += Cell(row, c);
  return text;
}

void EepromImage::SetRowText(int row, std::string_view text) {
  if (row < 0 || row >= kRows) return;
  for (std::size_t c = 0; c < kColumns; ++c) {
    std::size_t at = 2 * c;
    // The bounds test matters because substr throws when its start lies past the end of the text.
    // With 5 characters, column 2 gets one character and later columns become empty.
    cells_[static_cast<std::size_t>(row) * kColumns + c] =
        at < text.size() ? std::string(text.substr(at, 2)) : std::string();
  }
  Changed(row * kColumns, row * kColumns + kColumns - 1);
}

std::array<std::uint8_t, EepromImage::kSize> EepromImage::EepromBytes() const {
  std::array<std::uint8_t, kSize> bytes{};
  for (int a = 0; a < kSize; ++a) bytes[static_cast<std::size_t>(a)] = ByteAt(a);
  return bytes;
}

void EepromImage::SelectRow(int row) {
  // Stored from 1, so row 127 becomes 128, which still fits the byte; a row outside the grid
  // leaves the selection alone.
  if (row >= 0 && row < kRows) selected_row_ = static_cast<std::uint8_t>(row + 1);
}

void EepromImage::BeginEdit(int row, int column) {
  SelectRow(row);
  const std::string& text = Cell(row, column);
  // A cell that is not a valid byte keeps the backup of the last good one, so undoing still
  // yields two hex digits.
  if (IsHexByteText(text)) cell_backup_ = static_cast<std::uint8_t>(HexToInt64(text));
}

void EepromImage::CommitEdit(int row, int column, std::string_view text) {
  std::string upper(text);
  // toupper needs an unsigned char value, as a negative char would be undefined behaviour. Typed
  // "a5" is stored as "A5", while "G1" brings back the remembered byte.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  if (!IsHexByteText(upper)) upper = IntToHex(cell_backup_, 2);
  SetCell(row * kColumns + column, std::move(upper));
}

void EepromImage::CancelEdit(int row, int column) { SetByte(row * kColumns + column, cell_backup_); }

void EepromImage::EndEdit(int row, int column) {
  if (HexToInt64(Cell(row, column)) < 0) SetByte(row * kColumns + column, cell_backup_);
}

}  // namespace tevarro
