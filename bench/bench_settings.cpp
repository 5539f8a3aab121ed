// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up cost of the settings: the settings file with its lists, a language-sized file, and
// the thousand block keys of a flash chip file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/configuration.h"
#include "shell/ini_file.h"
#include "shell/settings_store.h"

#include "shell/silent_dialogs.h"

namespace {

using namespace tevarro;

// Builds a temporary directory of ini files and times loading, looking up and saving settings
// against it. Each benchmark creates its own DataDir before the timed loop, so writing the files
// is not measured, and the destructor deletes the whole tree when the benchmark returns. The
// directory name carries the process id, which keeps simultaneous runs apart; benchmarks within
// one process reuse the same path, one after another.
struct DataDir {
  DataDir() {
    path = std::filesystem::temp_directory_path() / ("tevarro-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    // Lang, Chip and Rates are also the file names and section names written below, so a rename
    // has to be made in all three places.
    std::string settings = "[TForm1]\r\nIdioma0=Lang\r\nFlashIC0=Chip\r\nFlashIC1=Chip\r\nSR0=Rates\r\nSR=0\r\n";
    Settings defaults;
    for (const auto& [k, v] : SavedSettingValues(defaults)) settings += k + "=" + v + "\r\n";
    settings += "Flash2Type=1\r\n";
    Write("Tevarro", settings);
    std::string lang = "[Lang]\r\n";
    for (int i = 0; i < 350; ++i) lang += "traduc" + std::to_string(i) + "=Some translated text " + std::to_string(i) + "\r\n";
    Write("Lang", lang);
    std::string chip = "[Chip]\r\nNumBlocks=1024\r\nErasureMode=48\r\n";
    // Runs to 1024 inclusive, giving 1025 keys, one more than NumBlocks. The value is i * 10 with
    // three zeros appended as text: block3=30000.
    for (int i = 0; i <= 1024; ++i) chip += "block" + std::to_string(i) + "=" + std::to_string(i * 10) + "000\r\n";
    Write("Chip", chip);
    std::string rates = "[Rates]\r\n";
    for (int i = 0; i < 16; ++i) rates += "value0" + std::string(1, "0123456789ABCDEF"[i]) + "=27500\r\n";
    Write("Rates", rates);
  }
  ~DataDir() { std::filesystem::remove_all(path); }
  void Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the \r\n endings as written. The temporary stream closes at the end of the
    // statement, so the file is complete before anything reads it.
    std::ofstream(path / (name + ".ini"), std::ios::binary) << text;
  }
  std::string dir() const { return path.string() + "/"; }
  std::filesystem::path path;
};

void BM_LoadSettings(benchmark::State& state) {
  DataDir data;
  for (auto _ : state) {
    // Fresh objects on each pass, so no load starts from values left by the previous one.
    Settings settings;
    MessageCatalogue catalogue;
    Configuration configuration(settings, catalogue, data.dir());
    configuration.LoadSettings({});
    benchmark::DoNotOptimize(settings.flash2.block_offsets[1024]);
  }
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

void BM_ReadLanguageSizedFile(benchmark::State& state) {
  DataDir data;
  // Loaded once outside the loop: the timing covers the 350 lookups, including building their key
  // strings, but not the file read.
  IniFile ini = IniFile::Load(data.dir() + "Lang.ini");
  for (auto _ : state) {
    std::size_t total = 0;
    for (int i = 0; i < 350; ++i) total += ini.ReadString("Lang", "traduc" + std::to_string(i), "").size();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadLanguageSizedFile)->Unit(benchmark::kMicrosecond);

void BM_SaveSettings(benchmark::State& state) {
  DataDir data;
  Settings settings;
  for (auto _ : state) benchmark::DoNotOptimize(SaveSettingsFile(settings, data.dir()));
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

}  // namespace
