// SPDX-License-Identifier: GPL-3.0-or-later
// What one undoable edit of a full channel list costs (each step compares the tables before and
// after the command), and a reorder by name with its undo; a CSV round trip of 2002 channels.
#include <benchmark/benchmark.h>

#include <string>

#include "shell/message_catalogue.h"
#include "shell/silent_dialogs.h"
#include "tuning/table_csv.h"
#include "tuning/table_undo.h"
#include "tuning/tuning_tables.h"

namespace {

using namespace tevarro;

// Prepares a channel list with its slots filled and runs recorded edits, sorting and CSV transfer
// on it. Each benchmark builds one FullList outside its timed loop and keeps changing that same
// list, so every pass has to leave it fit for the next. The edits go through TableHistory::Record
// as closures, which lets the history see the tables on both sides of the command.
struct FullList {
  Settings settings;
  SilentDialogs dialogs;
  TuningTables tables{Prepare(settings), dialogs};
  MessageCatalogue catalogue;

  // Called from the initializer of tables, so the row counts are set before TuningTables receives
  // the settings. This relies on settings being declared ahead of tables.
  static Settings& Prepare(Settings& s) {
    s.ChannelRowCount = 2003;
    s.TransponderRowCount = 200;
    s.SymbolRateTable = {27500, 22000, 29700, 23500};
    return s;
  }
  FullList() {
    tables.SyncSlotCounts();
    for (int s = 1; s <= tables.ChannelSlotCount(); ++s) {
      // 7919 shares no factor with 2002, so 2002 slots get distinct names in scattered order: slot
      // 1 is Canal 1913, slot 2 is Canal 1824.
      tables.SetChannelField(s, kName, "Canal " + std::to_string((s * 7919) % 2002));
      // Cycles through 1 to 199: slot 198 gets 199 and slot 199 gets 1.
      tables.SetChannelField(s, kChannelTrsp, std::to_string(1 + s % 199));
      tables.SetChannelField(s, kSid, std::to_string(s));
      tables.SetChannelField(s, kVpid, std::to_string(100 + s));
      tables.SetChannelField(s, kSta, "04");
    }
  }
};

void BM_OneUndoableFlagChange2002Channels(benchmark::State& state) {
  FullList list;
  TableHistory history(list.tables);
  bool on = false;
  for (auto _ : state) {
    // Flipped on each pass so that the command asks for a different flag value every time.
    on = !on;
    history.Record([&] { list.tables.SetStatusFlag(kStatusFavourite, on, 10, 10); });
  }
}
BENCHMARK(BM_OneUndoableFlagChange2002Channels)->Unit(benchmark::kMillisecond);

void BM_SortByNameAndUndo2002Channels(benchmark::State& state) {
  FullList list;
  TableHistory history(list.tables);
  for (auto _ : state) {
    history.Record([&] { list.tables.SortChannels(ChannelSortKey::Name); });
    // Brings back the scattered order; without it, later passes would sort a list already in
    // order.
    history.Undo();
  }
}
BENCHMARK(BM_SortByNameAndUndo2002Channels)->Unit(benchmark::kMillisecond);

void BM_CsvExportImport2002Channels(benchmark::State& state) {
  FullList list;
  Message error;
  for (auto _ : state) {
    const std::string csv = ExportGridCsv(list.tables, TableKind::Channels, list.catalogue);
    if (!ImportGridCsv(list.tables, TableKind::Channels, csv, error))
      state.SkipWithError(Render(error, list.catalogue).c_str());
  }
}
BENCHMARK(BM_CsvExportImport2002Channels)->Unit(benchmark::kMillisecond);

}  // namespace
