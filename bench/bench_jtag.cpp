// SPDX-License-Identifier: GPL-3.0-or-later
// The JTAG driver's cost: port accesses per debug-link byte, CPU time per clock, and the link
// traffic of re-sending an unchanged flash image.
#include <benchmark/benchmark.h>

#include <mutex>

#include "jtag/jtag_service.h"
#include "shell/silent_dialogs.h"
#include "sim/decoder_memories.h"
#include "sim/flash_chip.h"
#include "sim/jtag_target.h"
#include "sim/simulated_parallel_port.h"
#include "sim/simulated_trap.h"

namespace tevarro {
namespace {

class FastClock : public Clock {
 public:
  std::uint64_t NowMs() override { return now += 1; }
  std::uint64_t now = 0;
};

class NoRepaint : public RepaintHost {
 public:
  void ShowProgressNow() override {}
};

// The stack over the simulated cable with the demonstration decoder behind it.
struct Bench {
  Bench() : memories(sim::DemoMemories()), target(memories) {
    port.Attach(&target);
    sim::UseDemoFlashChips(settings);
    service.SetTrapSource(&trap);
  }
  sim::DecoderMemories memories;
  std::mutex lock;
  sim::JtagTarget target;
  sim::SimulatedParallelPort port{&lock};
  FastClock clock;
  PortAccess access{port, clock};
  Settings settings;
  LogView log;
  SilentDialogs dialogs;
  SilentDecisions decisions;
  NoRepaint repaint;
  NeverStop stop;
  BusyToken busy;
  sim::SimulatedTrapSource trap;
  JtagService service{JtagServiceDeps{access, settings, log, repaint}};
  OperationContext ctx{dialogs, decisions, repaint, stop, clock, busy};
};

// Accesses per byte of a bulk read and a bulk write; the protocol minimum of a byte is 11 clocks
// (start bits and data) plus the start search, at two writes and, when sampled, one read a clock.
void BM_LinkAccessesPerByte(benchmark::State& state) {
  const bool write = state.range(0) != 0;
  Bench b;
  const std::size_t count = 64 * 1024;
  std::vector<std::uint8_t> data(count, 0x5A);
  std::uint64_t accesses = 0;
  std::uint64_t clocks = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    b.service.tap.StartJtag(b.log);
    const auto reads1 = b.port.reads(), writes1 = b.port.writes();
    const auto clocks1 = b.target.stats().clocks;
    if (write) {
      bytes += b.service.memory.WriteMemory(data.data(), 0x40040000, 0x40040000, 0, count);
    } else {
      bytes += b.service.memory.ReadMemory(data, 0x40040000, count);
    }
    accesses += (b.port.reads() - reads1) + (b.port.writes() - writes1);
    clocks += b.target.stats().clocks - clocks1;
    b.service.tap.EndJtag(b.log);
  }
  state.counters["accesses_per_byte"] = static_cast<double>(accesses) / static_cast<double>(bytes);
  state.counters["clocks_per_byte"] = static_cast<double>(clocks) / static_cast<double>(bytes);
  // 11 clocks, each two writes (TCK up and down) and a status read.
  state.counters["minimum_accesses_per_byte"] = 11 * 3;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_LinkAccessesPerByte)->Arg(0)->Arg(1)->ArgNames({"write"})->Unit(benchmark::kMillisecond);

// The driver alone: a clock over a port that does nothing.
class NullPort : public PortIo {
 public:
  std::uint8_t PortIn(std::uint16_t) override { return 0; }
  void PortOut(std::uint16_t, std::uint8_t) override {}
  bool OpenPortAccess(std::uint16_t, std::uint16_t, Message&) override { return true; }
  bool ClosePortAccess(std::uint16_t, std::uint16_t) override { return true; }
  bool NeedsPermission() const override { return false; }
};

void BM_ClockOverNullPort(benchmark::State& state) {
  NullPort port;
  FastClock clock;
  PortAccess access(port, clock);
  Settings settings;
  TapDriver tap(access, settings);
  bool tdi = false;
  for (auto _ : state) {
    // Constant lines most of the time, as in a long shift; one change in eight.
    for (int i = 0; i < 8; ++i) benchmark::DoNotOptimize(tap.JtagClock(false, tdi, true));
    tdi = !tdi;
  }
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_ClockOverNullPort);

// Re-sending an unchanged 2 MiB image to flash 1: every block is compared and skipped. Link
// bytes in both directions, next to those of one plain read-back of the image.
void BM_ResendUnchangedImage(benchmark::State& state) {
  Bench b;
  const std::size_t size = 0x200000;
  std::vector<std::uint8_t> image(b.memories.flash1.begin(), b.memories.flash1.begin() + size);
  double ratio = 0;
  for (auto _ : state) {
    const auto in0 = b.target.stats().link_bytes_in, out0 = b.target.stats().link_bytes_out;
    FlashProgramRequest request;
    request.chip = 1;
    request.address = 0x7FE00000;
    request.data = image.data();
    request.count = size;
    const auto done = b.service.flash.ProgramFlashRange(request, b.ctx).done;
    const auto resend = (b.target.stats().link_bytes_in - in0) + (b.target.stats().link_bytes_out - out0);
    if (done != size) state.SkipWithError("the image was not handled whole");

    const auto in1 = b.target.stats().link_bytes_in, out1 = b.target.stats().link_bytes_out;
    std::vector<std::uint8_t> back(size);
    b.service.tap.StartJtag(b.log);
    b.service.memory.ReadMemory(back, 0x7FE00000, size);
    b.service.tap.EndJtag(b.log);
    const auto readback = (b.target.stats().link_bytes_in - in1) + (b.target.stats().link_bytes_out - out1);
    state.counters["resend_link_bytes"] = static_cast<double>(resend);
    state.counters["readback_link_bytes"] = static_cast<double>(readback);
    ratio = static_cast<double>(resend) / static_cast<double>(readback);
  }
  state.counters["ratio"] = ratio;
}
BENCHMARK(BM_ResendUnchangedImage)->Iterations(1)->Unit(benchmark::kSecond);

// A full 2 MiB flash receive through the simulator, and what its port accesses would take on a
// real port at 1 us each.
void BM_ReceiveFlash2MiB(benchmark::State& state) {
  Bench b;
  const std::size_t size = 0x200000;
  std::vector<std::uint8_t> buffer(size + 1);
  std::uint64_t accesses = 0;
  for (auto _ : state) {
    const auto reads = b.port.reads(), writes = b.port.writes();
    b.service.tap.StartJtag(b.log);
    if (b.service.memory.ReadMemory(buffer, 0x7FE00000, size) < size) state.SkipWithError("short read");
    b.service.tap.EndJtag(b.log);
    accesses = (b.port.reads() - reads) + (b.port.writes() - writes);
  }
  state.counters["port_accesses"] = static_cast<double>(accesses);
  state.counters["seconds_at_1us_per_access"] = static_cast<double>(accesses) * 1e-6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReceiveFlash2MiB)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tevarro
