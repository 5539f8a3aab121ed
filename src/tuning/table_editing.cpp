// SPDX-License-Identifier: GPL-3.0-or-later
// Moving, deleting and dragging slots, and the status and encryption of channels. Every operation
// keeps each channel's TRSP pointing at the same transponder when transponders move.
#include <algorithm>

#include "shell/hex.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

namespace {

// The new order of a block move: element s - 1 is the old slot that slot s takes.
std::vector<int> MoveOrder(int count, int first, int last, int destination) {
  // Slots count from 1 and both ends belong to the block, so 2..4 has length 3.
  const int length = last - first + 1;
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(count));
  auto append = [&](int from, int to) {
    for (int s = from; s <= to; ++s) order.push_back(s);
  };
  // Moving up: the rows from destination to first - 1 slide down behind the block. The block ends
  // above its old place, so it can't run past the table's end.
  if (destination < first) {
    append(1, destination - 1);
    append(first, last);
    append(destination, first - 1);
    append(last + 1, count);
  } else {
    // Moving down: destination is the slot where the block's first row ends up, pulled back if the
    // tail would overrun. With count 10, block 2..4 and destination 9, it becomes 8 and skipped is
    // 6, giving 1, 5..10, 2..4. As last <= count, it never drops below first, so skipped stays at
    // 0 or more.
    if (destination + length - 1 > count) destination = count - length + 1;
    const int skipped = destination - first;
    append(1, first - 1);
    append(last + 1, last + skipped);
    append(first, last);
    append(last + skipped + 1, count);
  }
  return order;
}

// The order after one row was dragged from one slot to another.
std::vector<int> DragOrder(int count, int from, int to) {
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int s = 1; s <= count; ++s) order[static_cast<std::size_t>(s - 1)] = s;
  // Only the slots between the two ends shift, by one towards the gap the row left. Dragging 2 to
  // 4 among five slots gives 1, 3, 4, 2, 5.
  if (to < from)
    for (int s = to + 1; s <= from; ++s) order[static_cast<std::size_t>(s - 1)] = s - 1;
  else
    for (int s = from; s < to; ++s) order[static_cast<std::size_t>(s - 1)] = s + 1;
  order[static_cast<std::size_t>(to - 1)] = from;
  return order;
}

// Turns "which old slot is here" into "where did the old slot go", indexed by the 1-based old
// slot; element 0 is padding. The order 1, 3, 4, 2, 5 sends old slot 2 to 4, 3 to 2 and 4 to 3.
std::vector<int> Invert(const std::vector<int>& new_to_old) {
  std::vector<int> old_to_new(new_to_old.size() + 1, 0);
  for (std::size_t i = 0; i < new_to_old.size(); ++i) old_to_new[static_cast<std::size_t>(new_to_old[i])] = static_cast<int>(i + 1);
  return old_to_new;
}

// Also rejects every range when count is 0, so the callers' later clamp to 1..count always has
// valid bounds.
bool ValidRange(int first, int last, int count) { return first >= 1 && first <= last && last <= count; }

}  // namespace

// new_to_old must name each old slot exactly once: rows are moved out, so a repeated slot would
// yield an already emptied row and an omitted one would be lost.
void TuningTables::Reorder(TableKind kind, const std::vector<int>& new_to_old) {
  auto& table = Table(kind);
  std::vector<TableRow> reordered;
  reordered.reserve(table.size());
  for (int old_slot : new_to_old) reordered.push_back(std::move(table[static_cast<std::size_t>(old_slot - 1)]));
  table = std::move(reordered);
}

// Each reference is looked up once by its old number, so swapped transponders can't be renumbered
// twice. Text that is no number, or a number outside the table, stays as it is.
void TuningTables::RemapTransponderReferences(const std::vector<int>& old_to_new) {
  for (auto& row : channels_) {
    auto t = ParseDecimal(row.fields[kChannelTrsp]);
    if (t && *t >= 1 && *t <= TransponderSlotCount())
      row.fields[kChannelTrsp] = std::to_string(old_to_new[static_cast<std::size_t>(*t)]);
  }
}

void TuningTables::MoveChannels(int first, int last, int destination) {
  if (!ValidRange(first, last, ChannelSlotCount())) return;
  destination = std::clamp(destination, 1, ChannelSlotCount());
  Reorder(TableKind::Channels, MoveOrder(ChannelSlotCount(), first, last, destination));
  RecolourChannelRows();
}

void TuningTables::MoveTransponders(int first, int last, int destination) {
  if (!ValidRange(first, last, TransponderSlotCount())) return;
  destination = std::clamp(destination, 1, TransponderSlotCount());
  auto order = MoveOrder(TransponderSlotCount(), first, last, destination);
  Reorder(TableKind::Transponders, order);
  // The channels need the inverse order, because they hold old slot numbers and ask for the new
  // ones.
  RemapTransponderReferences(Invert(order));
  AllChanged(TableKind::Transponders);
  AllChanged(TableKind::Channels);
}

void TuningTables::DeleteChannels(int first, int last) {
  if (!ValidRange(first, last, ChannelSlotCount())) return;
  channels_.erase(channels_.begin() + (first - 1), channels_.begin() + last);
  // Empty rows at the end restore the slot count: deleting 3..5 of 10 brings 6..10 up to 3..7 and
  // leaves 8..10 empty.
  channels_.resize(channels_.size() + static_cast<std::size_t>(last - first + 1), EmptyChannelRow());
  RecolourChannelRows();
}

void TuningTables::DeleteTransponders(int first, int last) {
  if (!ValidRange(first, last, TransponderSlotCount())) return;
  const int length = last - first + 1;
  // The channels of the deleted transponders go; the others keep their order, packed from slot 1.
  std::vector<TableRow> kept;
  kept.reserve(channels_.size());
  for (auto& row : channels_) {
    auto t = ParseDecimal(row.fields[kChannelTrsp]);
    // TRSP has to be read before the row is moved into kept. Channels without a readable number
    // are kept.
    if (t && *t >= first && *t <= last) continue;
    kept.push_back(std::move(row));
  }
  // Moving rows out did not shorten channels_, so its size is still the full slot count.
  kept.resize(channels_.size(), EmptyChannelRow());
  channels_ = std::move(kept);
  RecolourChannelRows();
  // When the range reaches the last slot, no valid reference lies above it and nothing needs
  // renumbering.
  if (last < TransponderSlotCount()) {
    for (auto& row : channels_) {
      auto t = ParseDecimal(row.fields[kChannelTrsp]);
      // References inside the deleted range are already gone, so t >= first here means a
      // transponder after it. Deleting 4..6 turns 9 into 6.
      if (t && *t >= first && *t <= TransponderSlotCount()) row.fields[kChannelTrsp] = std::to_string(*t - length);
    }
  }
  transponders_.erase(transponders_.begin() + (first - 1), transponders_.begin() + last);
  transponders_.resize(transponders_.size() + static_cast<std::size_t>(length), EmptyTransponderRow());
  AllChanged(TableKind::Transponders);
  AllChanged(TableKind::Channels);
}

void TuningTables::ChannelRowDragged(int from, int to) {
  const int count = ChannelSlotCount();
  if (from < 1 || from > count || to < 1 || to > count || from == to) return;
  // The row keeps its colour: it travels with the fields.
  Reorder(TableKind::Channels, DragOrder(count, from, to));
  // Rows outside the two ends did not move, and a channel's TRSP travels with it, so this span is
  // all that needs redrawing.
  rows_changed.Emit(TableKind::Channels, std::min(from, to), std::max(from, to));
}

void TuningTables::TransponderRowDragged(int from, int to) {
  const int count = TransponderSlotCount();
  if (from < 1 || from > count || to < 1 || to > count || from == to) return;
  auto order = DragOrder(count, from, to);
  Reorder(TableKind::Transponders, order);
  RemapTransponderReferences(Invert(order));
  AllChanged(TableKind::Transponders);
  AllChanged(TableKind::Channels);
}

void TuningTables::SetStatusFlag(std::uint8_t flag, bool on, int first, int last) {
  if (!ValidRange(first, last, ChannelSlotCount())) return;
  for (int s = first; s <= last; ++s) {
    // A reference into the row, so the assignment below changes the table directly.
    auto& sta = MutableRow(TableKind::Channels, s).fields[kSta];
    std::int64_t v = HexToInt64(sta) & 0xFF;
    v = on ? (v | flag) : (v & ~std::int64_t{flag});
    sta = ByteHex(v);
  }
  rows_changed.Emit(TableKind::Channels, first, last);
}

void TuningTables::SetEncryption(int code, int first, int last) {
  if (!ValidRange(first, last, ChannelSlotCount())) return;
  for (int s = first; s <= last; ++s) {
    auto& sta = MutableRow(TableKind::Channels, s).fields[kSta];
    // The low four bits stay and code replaces the upper four: 0x25 with code 3 becomes 5 + 48 =
    // 0x35. code must lie in 0..15 for the sum to fit one byte.
    sta = ByteHex((HexToInt64(sta) & 0x0F) + 16 * code);
  }
  rows_changed.Emit(TableKind::Channels, first, last);
}

}  // namespace tevarro
