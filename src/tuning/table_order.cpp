// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing whole slots and reordering the channel list by a column.
#include <algorithm>
#include <cctype>
#include <optional>

#include "tuning/tuning_tables.h"

namespace tevarro {

namespace {

std::string Folded(const std::string& text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Numbers first in numeric order, then other texts in text order.
bool NumericLess(const std::string& a, const std::string& b) {
  const auto va = ParseDecimal(a), vb = ParseDecimal(b);
  if (va && vb) return *va < *vb;
  if (va || vb) return va.has_value();
  return a < b;
}

bool FreeChannel(const RowFields& f) {
  return (f[kChannelTrsp].empty() && f[kSid].empty() && f[kVpid].empty()) ||
         (f[kChannelTrsp] == "0" && f[kSid] == "0" && f[kVpid] == "0");
}

}  // namespace

void TuningTables::SetRow(TableKind kind, int slot, TableRow row) {
  if (slot < 1 || slot > SlotCount(kind)) return;
  MutableRow(kind, slot) = std::move(row);
  rows_changed.Emit(kind, slot, slot);
}

void TuningTables::SortChannels(ChannelSortKey key, SortDirection direction) {
  // Free slots are not channels: they keep their places after every used one.
  std::vector<TableRow> used, free;
  for (auto& row : channels_) (FreeChannel(row.fields) ? free : used).push_back(row);
  auto less = [key](const TableRow& a, const TableRow& b) {
    switch (key) {
      case ChannelSortKey::Name: return Folded(a.fields[kName]) < Folded(b.fields[kName]);
      case ChannelSortKey::Sid: return NumericLess(a.fields[kSid], b.fields[kSid]);
      case ChannelSortKey::Transponder: return NumericLess(a.fields[kChannelTrsp], b.fields[kChannelTrsp]);
    }
    return false;
  };
  // Reversed by swapping the operands, so that equal rows keep their order either way.
  if (direction == SortDirection::Ascending)
    std::stable_sort(used.begin(), used.end(), less);
  else
    std::stable_sort(used.begin(), used.end(), [&less](const TableRow& a, const TableRow& b) { return less(b, a); });
  used.insert(used.end(), free.begin(), free.end());
  channels_ = std::move(used);
  AllChanged(TableKind::Channels);
}

}  // namespace tevarro
