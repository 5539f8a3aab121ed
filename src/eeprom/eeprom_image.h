// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's copy of the decoder's 2048-byte EEPROM: 128 rows of 16 cells, each cell the
// text the hex editor shows. Keeping text rather than bytes lets a bad reply or a bad edit be
// held and reported (CheckEepromGrid) instead of silently becoming a number.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/host.h"
#include "shell/message.h"
#include "shell/message_catalogue.h"
#include "shell/observable.h"

namespace tevarro {

class EepromImage {
 public:
  static constexpr int kRows = 128;
  static constexpr int kColumns = 16;
  static constexpr int kSize = kRows * kColumns;

  EepromImage();

  // Text of the cell at address (0x000-0x7FF).
  const std::string& Cell(int address) const { return cells_[static_cast<std::size_t>(address)]; }
  const std::string& Cell(int row, int column) const { return Cell(row * kColumns + column); }
  // Sets one cell's text as it stands (callers that write bytes pass two hex digits).
  void SetCell(int address, std::string text);
  // Sets the cell to the two hex digits of value.
  void SetByte(int address, std::uint8_t value);
  // The low byte of the cell's value: 0xFF for a non-hexadecimal cell, 0x00 for an empty one.
  std::uint8_t ByteAt(int address) const;

  // Every cell to "FF".
  void ClearEepromGrid();
  // True while every cell reads "FF": nothing has been read or loaded, or the EEPROM is blank.
  bool IsErased() const;
  // Cells start .. start+count-1 (below 2048) to the hex digits of bytes[0 ..]; others unchanged.
  void FillEepromGrid(const std::uint8_t* bytes, int start, int count);
  // The first cell that is not exactly two hex digits, in address order.
  std::optional<int> FirstBadCell() const;
  // FirstBadCell as the "¡ La dirección ... contiene un dato erroneo !" error in error; false then.
  bool CheckEepromGrid(Message& error) const;

  // The 16 cells of a row joined, 32 characters when every cell is valid.
  std::string RowText(int row) const;
  // Column k of the row takes characters 2k+1 and 2k+2 of text (shorter text leaves short cells).
  void SetRowText(int row, std::string_view text);
  // All 2048 bytes in address order, each as ByteAt gives it.
  std::array<std::uint8_t, kSize> EepromBytes() const;

  // The grid row (1-128, EEPROM row + 1) last selected or edited.
  std::uint8_t SelectedRow() const { return selected_row_; }
  // The focused cell moved to this EEPROM row (0-127).
  void SelectRow(int row);
  std::uint8_t CellBackup() const { return cell_backup_; }

  // The four steps of editing one cell, as the grid calls them (row is the EEPROM row 0-127).
  // Begin: remembers the cell's value so that bad input can be undone.
  void BeginEdit(int row, int column);
  // Commit: upper case; anything but two hex digits restores the remembered value. Always accepted.
  void CommitEdit(int row, int column, std::string_view text);
  // Cancel (Escape): the remembered value comes back.
  void CancelEdit(int row, int column);
  // After the edit: a cell that is still not hexadecimal takes the remembered value.
  void EndEdit(int row, int column);

  // Emitted after cells change, with the first and last EEPROM row touched.
  Signal<int, int> rows_changed;

 private:
  void Changed(int first_address, int last_address);

  std::array<std::string, kSize> cells_;
  std::uint8_t selected_row_ = 1;
  std::uint8_t cell_backup_ = 0;
};

// True for exactly two characters of upper-case hex.
bool IsHexByteText(std::string_view text);

}  // namespace tevarro
