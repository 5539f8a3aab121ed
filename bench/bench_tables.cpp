// SPDX-License-Identifier: GPL-3.0-or-later
// The costs of the tuning tables that a technician waits for: searching a large dump that holds
// no table, and loading, rebuilding and saving a full 2002-channel table image.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "sim/demo_tables.h"
#include "tuning/tuning_tables.h"

#include "shell/silent_dialogs.h"

namespace {

using namespace tevarro;

// A 16 MiB dump without tables: random bytes (many first-character candidates) or erased flash.
void BM_SearchImageWithoutTables(benchmark::State& state) {
  std::vector<std::uint8_t> image(16u << 20, 0xFF);
  if (state.range(0) == 1) {
    std::mt19937 random(7);
    for (auto& b : image) b = static_cast<std::uint8_t>(random());
  }
  for (auto _ : state) {
    // What a parse does: both kinds listed.
    auto tcs = ListTables(image, "TCS");
    auto tpt = ListTables(image, "TPT");
    benchmark::DoNotOptimize(tcs);
    benchmark::DoNotOptimize(tpt);
  }
  state.SetLabel(state.range(0) == 1 ? "random bytes" : "erased (FF)");
}
BENCHMARK(BM_SearchImageWithoutTables)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A flash image whose channel table holds 2002 channels on 199 transponders.
std::vector<std::uint8_t> FullImage(Settings& settings, SilentDialogs& dialogs) {
  TuningTables tables(settings, dialogs);
  tables.image.Assign(sim::DemoFlashTableImage());
  tables.ParseFlashTables(tables.image.Bytes(), false);
  for (int s = 1; s <= tables.ChannelSlotCount(); ++s) {
    tables.SetChannelField(s, kName, "Canal " + std::to_string(s));
    tables.SetChannelField(s, kChannelTrsp, std::to_string(1 + s % 199));
    tables.SetChannelField(s, kSid, std::to_string(s));
    tables.SetChannelField(s, kVpid, std::to_string(100 + s));
  }
  for (int t = 1; t <= tables.TransponderSlotCount(); ++t) tables.SetTransponderField(t, kFrec, std::to_string(1000 + t));
  tables.BuildFlashImage();
  return {tables.image.buffer.begin(), tables.image.buffer.end() - 1};
}

void BM_ParseRebuildSave2002Channels(benchmark::State& state) {
  Settings settings;
  settings.ChannelRowCount = 2003;
  settings.TransponderRowCount = 200;
  settings.SymbolRateTable = {27500, 22000, 29700, 23500};
  SilentDialogs dialogs;
  const auto image = FullImage(settings, dialogs);
  const std::string path = (std::filesystem::temp_directory_path() / "tevarro_bench_tables.bin").string();
  for (auto _ : state) {
    TuningTables tables(settings, dialogs);
    tables.image.Assign(image);
    tables.image.TableImageLoaded = true;
    if (tables.ParseFlashTables(tables.image.Bytes(), false) != kParseOk) state.SkipWithError("no tables");
    Message error;
    if (!tables.SaveTableImage(path, error)) state.SkipWithError(Render(error, nullptr).c_str());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ParseRebuildSave2002Channels)->Unit(benchmark::kMillisecond);

}  // namespace
