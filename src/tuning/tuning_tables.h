// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel and transponder tables of the tuning tab: the image they came from, the two tables
// as texts, where the tables sit in the image, how an image is read into them and rebuilt from
// them, and every editing operation. The grids of the window are views over these tables.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/host.h"
#include "shell/observable.h"
#include "shell/decisions.h"
#include "shell/settings.h"
#include "tuning/memory_image.h"
#include "tuning/table_records.h"
#include "tuning/table_signatures.h"

namespace tevarro {

enum class TableKind { Channels, Transponders };

// ParseFlashTables' results.
inline constexpr int kParseOk = 0;
inline constexpr int kNoChannelTable = 1;
inline constexpr int kNoTransponderTable = 2;

enum class ClipboardRows { None, Channels, Transponders };

// The columns the channel list can be reordered by, and which way.
enum class ChannelSortKey { Name, Sid, Transponder };
enum class SortDirection { Ascending, Descending };

class TuningTables {
 public:
  TuningTables(Settings& settings, DialogHost& dialogs);

  MemoryImage image;
  // Asked when an image holds several tables of one kind (the session's host answers: the
  // window's chooser, the command line's --tcs-position/--tpt-position); without one the first
  // is taken.
  Decisions* decisions = nullptr;
  // The user's decimal separator, for the FREC texts.
  char decimal_separator = '.';

  // Positions found by the last parse (or set by the last rebuild), and their texts.
  TablePosition channel_position;
  TablePosition transponder_position;
  std::string channel_position_text;
  std::string transponder_position_text;

  // --- The tables ---
  int ChannelSlotCount() const { return static_cast<int>(channels_.size()); }
  int TransponderSlotCount() const { return static_cast<int>(transponders_.size()); }
  int SlotCount(TableKind kind) const { return kind == TableKind::Channels ? ChannelSlotCount() : TransponderSlotCount(); }
  // Slots are 1-based.
  const TableRow& Channel(int slot) const { return channels_[static_cast<std::size_t>(slot - 1)]; }
  const TableRow& Transponder(int slot) const { return transponders_[static_cast<std::size_t>(slot - 1)]; }
  const TableRow& Row(TableKind kind, int slot) const {
    return kind == TableKind::Channels ? Channel(slot) : Transponder(slot);
  }
  // Single-cell edits of the dialogs; the caller recolours the rows that need it.
  void SetChannelField(int slot, int field, std::string text);
  void SetTransponderField(int slot, int field, std::string text);
  void RecolourChannel(int slot);
  // Replaces a whole slot, colour included (undo, redo, CSV import).
  void SetRow(TableKind kind, int slot, TableRow row);
  // The TRSP value of a channel, 0 when the text is not a number.
  std::int64_t ChannelTransponder(int slot) const;
  // Brings the slot counts to the configuration's (the count rules normally do this).
  void SyncSlotCounts();

  // --- Reading and rebuilding the image ---
  // 0 success, 1 no channel table, 2 no transponder table. image_bytes is this->image for a
  // normal parse, or the bytes of a file being appended with append true.
  int ParseFlashTables(std::span<const std::uint8_t> image_bytes, bool append);
  // Reads this->image as a RAM table (bare channel records from offset 0).
  void ParseRamTable();
  void ReadChannelRecords(std::uint64_t offset, std::span<const std::uint8_t> image_bytes, bool append,
                          int first_transponder_slot);
  void ReadTransponderRecords(std::uint64_t offset, std::span<const std::uint8_t> image_bytes, bool append);
  // Every slot as a record at offset + (slot - 1) x size; records that do not fit are not stored.
  void WriteChannelRecords(std::span<std::uint8_t> buffer, std::uint64_t offset) const;
  void WriteTransponderRecords(std::span<std::uint8_t> buffer, std::uint64_t offset) const;
  // Rebuilds this->image from the tables, moving them to the "Posición" choices; false (and
  // nothing done) unless a FLASH table is shown.
  bool BuildFlashImage();
  // Rebuilds (FLASH or RAM) and writes the image to path safely; false with the reason.
  bool SaveTableImage(const std::string& path, Message& error);
  // Replaces this->image by an appended file's tables filled into the free slots, keeping the
  // current positions; returns ParseFlashTables' result.
  int AppendTables(std::span<const std::uint8_t> file_bytes);
  // After a failed load: no image, every field of every slot empty, channel rows white.
  void EmptyTables();

  int FirstFreeChannelSlot() const;
  int FirstFreeTransponderSlot() const;
  // The slot holds a channel or a transponder (not the empty rows after a table, or a blank one).
  bool SlotUsed(TableKind kind, int slot) const;
  // The highest used slot of a table, 0 when none is.
  int LastUsedSlot(TableKind kind) const;
  void RecolourChannelRows();

  // --- Editing (slots 1-based, first <= last) ---
  void MoveChannels(int first, int last, int destination);
  void MoveTransponders(int first, int last, int destination);
  void DeleteChannels(int first, int last);
  void DeleteTransponders(int first, int last);
  void CopyRows(TableKind kind, int first, int last);
  void CutRows(TableKind kind, int first, int last);
  ClipboardRows ClassifyClipboard() const;
  void PasteChannels(int at);
  void PasteTransponders(int at);
  // Drag and drop of one row: the row at from goes to to, the rows between shift by one.
  void ChannelRowDragged(int from, int to);
  void TransponderRowDragged(int from, int to);
  void SetStatusFlag(std::uint8_t flag, bool on, int first, int last);
  void SetEncryption(int code, int first, int last);
  // Reorders the used channel slots by one column (stable; free slots stay at the end, whichever
  // the direction).
  void SortChannels(ChannelSortKey key, SortDirection direction = SortDirection::Ascending);
  // The clipboard table text of slots first..last (what CopyRows puts on the clipboard).
  std::string ClipboardTableText(TableKind kind, int first, int last) const;

  // --- Configuration effects (the session subscribes these to the configuration's changes) ---
  // The channel or transponder grid now has row_count rows, heading row included.
  void ChannelCountChanged(int row_count);
  void TransponderCountChanged(int row_count);
  // Every SAT cell that reads from exactly now reads to.
  void SatelliteRenamed(const std::string& from, const std::string& to);
  // The SymbolRateTable was reloaded: the SR texts are written anew from it.
  void SymbolRatesChanged();

  // Emitted after cells of slots first..last of a table changed.
  Signal<TableKind, int, int> rows_changed;
  // Emitted after a table's slot count changed.
  Signal<TableKind> slots_resized;
  // Emitted after the image state (loaded, RAM mode, positions and their texts) changed.
  Signal<> state_changed;

  FieldContext Context() const;
  const Settings& settings() const { return settings_; }

 private:
  TableRow& MutableRow(TableKind kind, int slot);
  std::vector<TableRow>& Table(TableKind kind) { return kind == TableKind::Channels ? channels_ : transponders_; }
  TableRow EmptyChannelRow() const;
  TableRow EmptyTransponderRow() const;
  // new_to_old[s - 1] is the old slot whose fields slot s takes.
  void Reorder(TableKind kind, const std::vector<int>& new_to_old);
  // Applies old -> new (1-based, index 0 unused) to every channel TRSP in 1..TransponderSlotCount.
  void RemapTransponderReferences(const std::vector<int>& old_to_new);
  void PasteLines(TableKind kind, int at, const std::vector<std::string>& lines);
  std::string ClipboardContents() const;
  std::uint64_t PositionChoice(int index) const;
  void MoveTableForRebuild(std::vector<std::uint8_t>& work, TablePosition& position, std::string& text,
                           int choice);
  void EraseStaleTables(std::string_view signature, const TablePosition& keep, std::size_t count);
  void FillFreeChannelSlots();
  void FillFreeTransponderSlots();
  void AllChanged(TableKind kind) { rows_changed.Emit(kind, 1, SlotCount(kind)); }

  Settings& settings_;
  DialogHost& dialogs_;
  std::vector<TableRow> channels_;
  std::vector<TableRow> transponders_;
  // The rates the SR texts were last written with, to re-express them when the table changes.
  std::array<std::int32_t, 16> shown_rates_{};
};

}  // namespace tevarro
