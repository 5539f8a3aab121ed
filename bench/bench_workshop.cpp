// SPDX-License-Identifier: GPL-3.0-or-later
// The workshop jobs on the demonstration decoder, counted in port accesses: a backup (the CPU
// identification, the EEPROM through the trap, both flash chips whole, each read twice), and a
// restore with a few blocks changed (three flash blocks and an EEPROM row) and with everything
// changed (every block of both chips and the whole EEPROM). On real hardware an access is an I/O
// cycle of about 1 us: seconds_at_1us is what the technician would wait for the accesses alone
// (the fixed pauses of each JTAG frame are not accesses and are left out; frames counts them).
// The benchmark's own time is that of the simulated cable on this machine.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "session/session.h"
#include "shell/silent_dialogs.h"
#include "sim/decoder_memories.h"
#include "sim/flash_chip.h"
#include "sim/simulated_decoder.h"
#include "sim/simulated_trap.h"
#include "wire_meter.h"

namespace tevarro {
namespace {

constexpr double kSecondsPerAccess = 1e-6;

class SteppingClock final : public Clock {
 public:
  std::uint64_t NowMs() override { return ++now; }
  std::uint64_t now = 0;
};

class NoTimers final : public TimerFactory {
  class Timer final : public OneShotTimer {
   public:
    void Start(int) override { active = true; }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    void SetHandler(std::function<void()>) override {}
    bool active = false;
  };

 public:
  std::unique_ptr<OneShotTimer> CreateTimer() override { return std::make_unique<Timer>(); }
};

class YesToRestore final : public Decisions {
 public:
  AbortRetryIgnore OnBlockFailure(const BlockFailure&) override { return AbortRetryIgnore::Abort; }
  bool ConfirmChipErase(const ChipErase&) override { return false; }
  std::size_t ChooseSection(const std::vector<SectionChoice>&) override { return 0; }
  bool ConfirmRestore(const RestoreConfirmation&) override { return true; }
};

// A session on the metered cable of a simulated decoder with the demonstration memories.
struct WorkshopBench {
  WorkshopBench() {
    host.dialogs = &dialogs;
    host.clock = &clock;
    host.timers = &timers;
    host.port_io = &meter;
    host.decisions = &decisions;
    session = std::make_unique<Session>(host, "/nonexistent/");
    session->Start(OfflineStart(std::vector<SerialPortInfo>{}));
    sim::UseDemoFlashChips(session->settings);
    session->jtag.SetTrapSource(&trap);
    dir = std::filesystem::temp_directory_path() / ("tevarro-bench-workshop-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
  }
  ~WorkshopBench() { std::filesystem::remove_all(dir); }

  bool Backup() {
    BackupRequest rq;
    rq.dir = (dir / "set").string();
    OperationContext ctx = session->Context();
    return session->backup.Run(rq, ctx).ok();
  }
  RestoreResult Restore() {
    RestoreRequest rq;
    rq.dir = (dir / "set").string();
    OperationContext ctx = session->Context();
    return session->restore.Run(rq, ctx);
  }

  sim::SimulatedDecoder decoder;
  bench::JtagWireMeter meter{decoder.parallel_port()};
  SteppingClock clock;
  NoTimers timers;
  SilentDialogs dialogs;
  YesToRestore decisions;
  HostServices host;
  sim::SimulatedTrapSource trap;
  std::unique_ptr<Session> session;
  std::filesystem::path dir;
};

int Frames(Session& s) {
  int frames = 0;
  for (const std::string& line : s.jtag_log.Lines()) frames += line == Render(Key::OpeningLpt, &s.catalogue);
  return frames;
}

void Report(benchmark::State& state, const bench::Tally& t, int frames) {
  state.counters["accesses"] = static_cast<double>(t.Total());
  state.counters["seconds_at_1us"] = static_cast<double>(t.Total()) * kSecondsPerAccess;
  state.counters["frames"] = frames;
}

void BM_Backup(benchmark::State& state) {
  for (auto _ : state) {
    WorkshopBench b;
    b.meter.Clear();
    b.session->jtag_log.Clear();
    if (!b.Backup()) state.SkipWithError("the backup failed");
    Report(state, b.meter.Read(), Frames(*b.session));
  }
}
BENCHMARK(BM_Backup)->Iterations(1)->Unit(benchmark::kSecond);

// Arg 0: three flash blocks and one EEPROM row changed; 1: every byte of every memory changed.
void BM_Restore(benchmark::State& state) {
  const bool all = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    WorkshopBench b;
    if (!b.Backup()) state.SkipWithError("the backup failed");
    b.decoder.WithMemories([all](sim::DecoderMemories& m) {
      if (all) {
        for (auto& v : m.flash1) v = static_cast<std::uint8_t>(~v);
        for (auto& v : m.flash2) v = static_cast<std::uint8_t>(~v);
        for (auto& v : m.eeprom) v = static_cast<std::uint8_t>(~v);
      } else {
        m.flash1[0x10004] ^= 0x5A;
        m.flash1[0x1F2345] ^= 0x5A;
        m.flash2[0x4100] ^= 0x01;
        m.eeprom[0x123] ^= 0xFF;
      }
    });
    const auto set = sim::DemoMemories();
    b.meter.Clear();
    b.session->jtag_log.Clear();
    state.ResumeTiming();
    const RestoreResult r = b.Restore();
    state.PauseTiming();
    const auto now = b.decoder.MemoriesSnapshot();
    if (!r.ok() || now.flash1 != set.flash1 || now.flash2 != set.flash2 || now.eeprom != set.eeprom) {
      state.SkipWithError("the decoder does not equal the set");
    }
    Report(state, b.meter.Read(), Frames(*b.session));
    state.counters["flash_blocks_written"] = r.blocks_written;
    state.counters["eeprom_rows_written"] = r.rows_written;
    state.counters["bytes_written"] = static_cast<double>(r.done);
    state.counters["block_erases_seen_by_target"] = b.decoder.jtag_target().stats().block_erases;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Restore)->Arg(0)->Arg(1)->ArgNames({"all_changed"})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tevarro
