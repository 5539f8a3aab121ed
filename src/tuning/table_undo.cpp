// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/table_undo.h"

#include <algorithm>

namespace tevarro {

namespace {

// Keeps undo steps by comparing full copies of both tables taken before an edit with the rows
// after it. Undo and redo write the stored rows back through SetRow, but only if the tables still
// hold what the step expects. position_ separates done steps from undone ones, and saved_ marks
// the position that matches the file, so both must move together when steps are removed.
std::vector<TableRow> Rows(const TuningTables& tables, TableKind kind) {
  std::vector<TableRow> rows;
  rows.reserve(static_cast<std::size_t>(tables.SlotCount(kind)));
  for (int s = 1; s <= tables.SlotCount(kind); ++s) rows.push_back(tables.Row(kind, s));
  return rows;
}

}  // namespace

std::optional<SlotRange> TableHistory::RangeOf(const Step& step) {
  if (step.empty()) return std::nullopt;
  SlotRange range{step.front().kind, step.front().slot, step.front().slot};
  for (const auto& c : step) {
    // Only the table of the first change counts. Record lists channels first, so changes to
    // channels 3 and 7 and transponder 2 give channels 3 to 7.
    if (c.kind != range.kind) continue;
    range.first = std::min(range.first, c.slot);
    range.last = std::max(range.last, c.slot);
  }
  return range;
}

std::optional<SlotRange> TableHistory::Record(const std::function<void()>& edit) {
  const auto channels = Rows(tables_, TableKind::Channels);
  const auto transponders = Rows(tables_, TableKind::Transponders);
  edit();
  Step step;
  for (TableKind kind : {TableKind::Channels, TableKind::Transponders}) {
    const auto& before = kind == TableKind::Channels ? channels : transponders;
    // An edit that changed the number of slots is not an editing command: nothing to undo to.
    if (static_cast<int>(before.size()) != tables_.SlotCount(kind)) {
      Drop();
      return std::nullopt;
    }
    for (int s = 1; s <= tables_.SlotCount(kind); ++s) {
      const auto& old_row = before[static_cast<std::size_t>(s - 1)];
      const auto& new_row = tables_.Row(kind, s);
      // The comparison includes the row's colour, not just its texts.
      if (!(old_row == new_row)) step.push_back({kind, s, old_row, new_row});
    }
  }
  if (step.empty()) return std::nullopt;
  steps_.resize(position_);
  if (saved_known_ && saved_ > position_) saved_known_ = false;  // the saved state was undone and is gone
  // Taken before the step is moved from on the next line.
  auto range = RangeOf(step);
  steps_.push_back(std::move(step));
  if (steps_.size() > kDepth) {
    steps_.erase(steps_.begin());
    // Losing the oldest step shifts every position down by one. A saved position of 40 becomes 39,
    // but 0 was the state before the lost step and can no longer be reached.
    if (saved_known_ && saved_ == 0) saved_known_ = false;
    else if (saved_ > 0) --saved_;
  }
  position_ = steps_.size();
  return range;
}

std::optional<SlotRange> TableHistory::Apply(const Step& step, bool forward) {
  // Every row is checked before any is written, so a mismatch leaves the tables untouched.
  for (const auto& c : step) {
    const bool present = c.slot <= tables_.SlotCount(c.kind);
    if (!present || !(tables_.Row(c.kind, c.slot) == (forward ? c.before : c.after))) {
      Drop();
      return std::nullopt;
    }
  }
  for (const auto& c : step) tables_.SetRow(c.kind, c.slot, forward ? c.after : c.before);
  return RangeOf(step);
}

std::optional<SlotRange> TableHistory::Undo() {
  if (!CanUndo()) return std::nullopt;
  auto range = Apply(steps_[position_ - 1], false);
  // Moves only on success: a failed Apply has already reset position_ to 0, and decrementing that
  // would wrap.
  if (range) --position_;
  return range;
}

std::optional<SlotRange> TableHistory::Redo() {
  if (!CanRedo()) return std::nullopt;
  auto range = Apply(steps_[position_], true);
  if (range) ++position_;
  return range;
}

void TableHistory::Drop() {
  Clear();
  // Must follow Clear, which sets this to true; Modified then stays true until the next MarkSaved
  // or Clear.
  saved_known_ = false;
}

void TableHistory::Clear() {
  steps_.clear();
  position_ = 0;
  saved_ = 0;
  saved_known_ = true;
}

}  // namespace tevarro
