// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The undo history of the channel and transponder tables. Each step is what one editing command
// changed: the slots whose contents differ before and after it, with both versions, so a step of a
// one-cell edit holds one row and a reorder of the whole list the rows it moved.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "tuning/tuning_tables.h"

namespace tevarro {

// The slots of one table that a step changed, for the selection to follow.
struct SlotRange {
  TableKind kind;
  int first;
  int last;
};

class TableHistory {
 public:
  // Older steps are forgotten beyond this many.
  static constexpr std::size_t kDepth = 100;

  explicit TableHistory(TuningTables& tables) : tables_(tables) {}

  // Runs edit and keeps what it changed as one step (none when it changed nothing); the steps
  // that had been undone are dropped. Returns the changed range of the first table touched.
  std::optional<SlotRange> Record(const std::function<void()>& edit);
  // Puts the rows of the last step back as they were; nothing when there is none. A step whose
  // rows have since been changed by something else (a new number of slots, a renamed satellite)
  // cannot be undone safely: the history is then dropped.
  std::optional<SlotRange> Undo();
  std::optional<SlotRange> Redo();
  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < steps_.size(); }
  // Forgets every step (a new table was loaded).
  void Clear();
  // The tables as they are now were written to a file.
  void MarkSaved() { saved_ = position_; saved_known_ = true; }
  // The tables differ from what was last saved or loaded.
  bool Modified() const { return !saved_known_ || saved_ != position_; }

 private:
  struct RowChange {
    TableKind kind;
    int slot;
    TableRow before;
    TableRow after;
  };
  using Step = std::vector<RowChange>;

  // Forgets every step without knowing whether the tables still match the saved file.
  void Drop();
  std::optional<SlotRange> Apply(const Step& step, bool forward);
  static std::optional<SlotRange> RangeOf(const Step& step);

  TuningTables& tables_;
  std::vector<Step> steps_;
  std::size_t position_ = 0;  // steps_[0 .. position_) are done
  std::size_t saved_ = 0;
  bool saved_known_ = true;
};

}  // namespace tevarro
