// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/tuning_tables.h"

#include <algorithm>

namespace tevarro {

namespace {

// Keeps the two tables in step with the configuration, edits their cells, finds used and free
// slots, and reports changes through signals. Slots count from 1 while the vectors count from 0,
// and MutableRow does the conversion for writing. Configured row counts include the heading row,
// so a count of 401 means 400 slots, and a table keeps at least one slot. Helpers that fill rows
// emit nothing themselves; the method that called them emits once the table is complete.
int SlotsOfRows(int row_count) { return std::max(1, row_count - 1); }

const std::string kZeroText = "0";

// The three texts must agree: all empty or all "0". A mix such as "0", "" and "0" counts as used.
bool AllEmptyOrZero(const std::string& a, const std::string& b, const std::string& c) {
  return (a.empty() && b.empty() && c.empty()) || (a == "0" && b == "0" && c == "0");
}

}  // namespace

TuningTables::TuningTables(Settings& settings, DialogHost& dialogs)
    : settings_(settings),
      dialogs_(dialogs),
      channels_(static_cast<std::size_t>(SlotsOfRows(settings.ChannelRowCount))),
      transponders_(static_cast<std::size_t>(SlotsOfRows(settings.TransponderRowCount))),
      shown_rates_(settings.SymbolRateTable) {}

FieldContext TuningTables::Context() const {
  return FieldContext{settings_.SymbolRateTable, settings_.SatA, settings_.SatB, decimal_separator};
}

// The slot must lie in 1..SlotCount(kind). Writing through the reference emits nothing, so the
// caller has to announce the change.
TableRow& TuningTables::MutableRow(TableKind kind, int slot) { return Table(kind)[static_cast<std::size_t>(slot - 1)]; }

void TuningTables::SetChannelField(int slot, int field, std::string text) {
  MutableRow(TableKind::Channels, slot).fields[static_cast<std::size_t>(field)] = std::move(text);
  rows_changed.Emit(TableKind::Channels, slot, slot);
}

void TuningTables::SetTransponderField(int slot, int field, std::string text) {
  MutableRow(TableKind::Transponders, slot).fields[static_cast<std::size_t>(field)] = std::move(text);
  rows_changed.Emit(TableKind::Transponders, slot, slot);
}

// The row colour follows from VPID and APID, and SetChannelField does not update it; call this
// after changing either of them.
void TuningTables::RecolourChannel(int slot) {
  auto& row = MutableRow(TableKind::Channels, slot);
  row.colour = ChannelRowColour(row.fields[kVpid], row.fields[kApid]);
  rows_changed.Emit(TableKind::Channels, slot, slot);
}

std::int64_t TuningTables::ChannelTransponder(int slot) const {
  auto v = ParseDecimal(Channel(slot).fields[kChannelTrsp]);
  return v ? *v : 0;
}

TableRow TuningTables::EmptyChannelRow() const { return {EmptyChannelFields(settings_.SatA), kRowWhite}; }

TableRow TuningTables::EmptyTransponderRow() const {
  return {EmptyTransponderFields(settings_.SymbolRateTable, settings_.SatA), kRowWhite};
}

int TuningTables::FirstFreeChannelSlot() const {
  for (int s = 1; s <= ChannelSlotCount(); ++s) {
    const auto& f = Channel(s).fields;
    if (AllEmptyOrZero(f[kChannelTrsp], f[kSid], f[kVpid])) return s;
  }
  // A full table gives one past the last slot, so a loop that starts here and runs to the slot
  // count does nothing.
  return ChannelSlotCount() + 1;
}

bool TuningTables::SlotUsed(TableKind kind, int slot) const {
  if (slot < 1 || slot > SlotCount(kind)) return false;
  const auto& f = Row(kind, slot).fields;
  return kind == TableKind::Channels ? !AllEmptyOrZero(f[kChannelTrsp], f[kSid], f[kVpid])
                                     : !AllEmptyOrZero(f[kFrec], f[kTransponderTrsp], f[kNet]);
}

// Searches from the end, so gaps do not matter: with slots 1, 2 and 5 used it returns 5, while the
// first free slot is 3.
int TuningTables::LastUsedSlot(TableKind kind) const {
  for (int s = SlotCount(kind); s >= 1; --s)
    if (SlotUsed(kind, s)) return s;
  return 0;
}

int TuningTables::FirstFreeTransponderSlot() const {
  for (int s = 1; s <= TransponderSlotCount(); ++s) {
    const auto& f = Transponder(s).fields;
    if (AllEmptyOrZero(f[kFrec], f[kTransponderTrsp], f[kNet])) return s;
  }
  return TransponderSlotCount() + 1;
}

void TuningTables::RecolourChannelRows() {
  for (auto& row : channels_) row.colour = ChannelRowColour(row.fields[kVpid], row.fields[kApid]);
  AllChanged(TableKind::Channels);
}

void TuningTables::EmptyTables() {
  // The image and its flags are cleared before any signal goes out, so handlers already see that
  // no table is loaded. The rows are emptied but the slot counts stay.
  image.Release();
  image.TableImageLoaded = false;
  image.RamTableMode = false;
  for (auto& row : channels_) row = TableRow{};
  for (auto& row : transponders_) row = TableRow{};
  AllChanged(TableKind::Channels);
  AllChanged(TableKind::Transponders);
  state_changed.Emit();
}

void TuningTables::SyncSlotCounts() {
  // Compared first, because the count methods emit slots_resized even when the size stays the
  // same.
  if (ChannelSlotCount() != SlotsOfRows(settings_.ChannelRowCount)) ChannelCountChanged(settings_.ChannelRowCount);
  if (TransponderSlotCount() != SlotsOfRows(settings_.TransponderRowCount))
    TransponderCountChanged(settings_.TransponderRowCount);
}

void TuningTables::FillFreeChannelSlots() {
  // The count rule writes "0" into every numeric column, STA included, and the remembered name.
  for (int s = FirstFreeChannelSlot(); s <= ChannelSlotCount(); ++s) {
    auto& row = MutableRow(TableKind::Channels, s);
    row.fields[kName].clear();
    // Relies on the numeric columns having consecutive indexes from kChannelTrsp to kSta.
    for (int i = kChannelTrsp; i <= kSta; ++i) row.fields[static_cast<std::size_t>(i)] = kZeroText;
    row.fields[kChannelSat] = settings_.RememberedSatA;
    row.colour = kRowWhite;
  }
}

void TuningTables::FillFreeTransponderSlots() {
  for (int s = FirstFreeTransponderSlot(); s <= TransponderSlotCount(); ++s)
    MutableRow(TableKind::Transponders, s).fields =
        EmptyTransponderFields(settings_.SymbolRateTable, settings_.RememberedSatA);
}

void TuningTables::ChannelCountChanged(int row_count) {
  // Shrinking drops the rows at the end for good; growing adds blank rows, which are filled only
  // while an image is loaded.
  channels_.resize(static_cast<std::size_t>(SlotsOfRows(row_count)));
  if (image.TableImageLoaded) FillFreeChannelSlots();
  slots_resized.Emit(TableKind::Channels);
}

void TuningTables::TransponderCountChanged(int row_count) {
  transponders_.resize(static_cast<std::size_t>(SlotsOfRows(row_count)));
  // A RAM table carries no transponders, so its transponder rows are left unfilled.
  if (image.TableImageLoaded && !image.RamTableMode) FillFreeTransponderSlots();
  slots_resized.Emit(TableKind::Transponders);
}

void TuningTables::SatelliteRenamed(const std::string& from, const std::string& to) {
  for (auto kind : {TableKind::Channels, TableKind::Transponders}) {
    for (auto& row : Table(kind)) {
      // SAT has its own column index in each table, so the kind decides which cell is compared.
      auto& sat = row.fields[kind == TableKind::Channels ? std::size_t{kChannelSat} : std::size_t{kTransponderSat}];
      if (sat == from) sat = to;
    }
    AllChanged(kind);
  }
}

void TuningTables::SymbolRatesChanged() {
  // A transponder record stores an index into the rate table, not a rate: when another rate file
  // is chosen, each SR text is re-expressed for the index it stands for, so that a save keeps the
  // indexes the decoder had instead of looking the old rates up in the new table.
  for (auto& row : transponders_) {
    auto& sr = row.fields[kSr];
    if (sr.empty()) continue;
    // The index is looked up in the old rates and written with the new ones. If index 3 was 22000
    // and is now 27500, a cell reading 22000 becomes 27500. A text that yields no index is left as
    // it is.
    if (auto index = SymbolRateByte(sr, shown_rates_)) sr = SymbolRateText(*index, settings_.SymbolRateTable);
  }
  // Must follow the loop, which still needs the old rates; from here on the texts match the new
  // table.
  shown_rates_ = settings_.SymbolRateTable;
  AllChanged(TableKind::Transponders);
}

}  // namespace tevarro
