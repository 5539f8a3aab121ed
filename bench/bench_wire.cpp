// SPDX-License-Identifier: GPL-3.0-or-later
// How many port accesses each link spends per byte, and on what. On real hardware every access
// is an I/O cycle of about 1 us, so these counts, not CPU time, decide how long a technician
// waits; the figures are counted on the simulated cable (deterministic: one iteration each).
//
// JTAG (bench wire_meter.h explains the phases and kinds), per data byte:
//   data_clocks      edges and samples of the data bytes' own clocks (a word read, such as a
//                    poll of the trap's command word, is a whole block read: its bytes count here)
//   setup            writes that change TMS/TDI/reset without moving TCK, outside the drain
//   drain            everything spent between requests waiting for the link to fall idle
//   request          edges and samples of the request bytes (command, address, length, the
//                    write's leading acknowledge)
//   latency          what the PC spends waiting on the target inside a request: a block read's
//                    preparation (96 clocks on the healthy simulated decoder, acknowledged every
//                    32) and acknowledges later than the byte's data bits
//   frame            the reset line, TAP resets and instruction scans
//   accesses_per_byte the sum
//   wire_per_byte    the sum without latency: what the wire needs of a target that answers at once
// The 1284 upload, per data byte: the status reads (busy and acknowledge), the data write, the
// control reads and writes, taken as the difference of two upload sizes so that the opening and
// closing negotiations drop out; set-up is what a whole upload spends besides its bytes.
//
// Projected times at 1 us per access: a 2 MiB flash receive, a 2 MiB program-and-verify of
// flash 1 (every block different: erase, program, verify; with and without the compare read the
// default settings make first) and a 2 MiB upload. The fixed pauses (100 ms steps of the JTAG
// frame, the upload's opening waits and RetardoComienzo) are not port accesses and are left out.
//
// Each JTAG figure on the healthy simulated decoder and under the target's fault switches that
// leave the data intact (tdo-unstable and trap-poll-no-answer do not: they fail by design).
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <numeric>

#include "jtag/jtag_service.h"
#include "parallel/firmware_upload.h"
#include "session/session.h"
#include "shell/silent_dialogs.h"
#include "sim/boot_loader.h"
#include "sim/decoder_memories.h"
#include "sim/fault_switches.h"
#include "sim/flash_chip.h"
#include "sim/jtag_target.h"
#include "sim/simulated_parallel_port.h"
#include "sim/simulated_trap.h"
#include "wire_meter.h"

namespace tevarro {
namespace {

using bench::Kind;
using bench::Phase;

constexpr double kSecondsPerAccess = 1e-6;
constexpr std::size_t k2MiB = 2 * 1024 * 1024;

class SteppingClock final : public Clock {
 public:
  std::uint64_t NowMs() override { return ++now; }
  std::uint64_t now = 0;
};

class NoRepaint final : public RepaintHost {
 public:
  void ShowProgressNow() override {}
};

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint32_t seed) {
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return v;
}

// The JTAG stack over the metered simulated cable, the demonstration decoder behind it, with the
// target's fault switch named by fault ("KIND" or "KIND:N", empty for none).
struct JtagBench {
  explicit JtagBench(const std::string& fault = {}) : memories(sim::DemoMemories()), target(memories) {
    port.Attach(&target);
    sim::UseDemoFlashChips(settings);
    service.SetTrapSource(&trap);
    if (!fault.empty()) {
      sim::SimulatorFaults faults;
      faults.jtag = target.faults;
      std::string error;
      applied = sim::ApplyFaultSwitch(fault, faults, error);
      target.faults = faults.jtag;
    }
  }
  bool applied = true;
  sim::DecoderMemories memories;
  std::mutex lock;
  sim::JtagTarget target;
  sim::SimulatedParallelPort port{&lock};
  bench::JtagWireMeter meter{port};
  SteppingClock clock;
  PortAccess access{meter, clock};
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

void ReportPhases(benchmark::State& state, const bench::Tally& t, std::uint64_t bytes) {
  const double n = static_cast<double>(bytes);
  auto per = [n](std::uint64_t v) { return static_cast<double>(v) / n; };
  auto clocks_of = [&t](Phase p) { return t.Of(p, Kind::Edge) + t.Of(p, Kind::Sample); };
  state.counters["data_clocks"] = per(clocks_of(Phase::Data));
  state.counters["setup"] = per(t.Of(Phase::Data, Kind::Setup) + t.Of(Phase::Request, Kind::Setup));
  state.counters["drain"] = per(t.Of(Phase::Drain));
  state.counters["request"] = per(clocks_of(Phase::Request));
  state.counters["latency"] = per(t.Of(Phase::Latency));
  state.counters["frame"] = per(t.Of(Phase::Frame));
  state.counters["accesses_per_byte"] = per(t.Total());
  state.counters["wire_per_byte"] = per(t.Total() - t.Of(Phase::Latency));
  state.counters["samples"] = per(t.OfKind(Kind::Sample));
  state.counters["link_clocks_per_byte"] =
      per(t.clocks[static_cast<int>(Phase::Data)] + t.clocks[static_cast<int>(Phase::Request)] +
          t.clocks[static_cast<int>(Phase::Drain)] + t.clocks[static_cast<int>(Phase::Latency)]);
  state.counters["latency_clocks_per_byte"] = per(t.clocks[static_cast<int>(Phase::Latency)]);
}

void ReportSeconds(benchmark::State& state, const bench::Tally& t) {
  state.counters["seconds_at_1us"] = static_cast<double>(t.Total()) * kSecondsPerAccess;
  state.counters["wire_seconds_at_1us"] = static_cast<double>(t.Total() - t.Of(Phase::Latency)) * kSecondsPerAccess;
}

// A 64 KiB bulk read of flash 1 or write of RAM inside one JTAG frame (the frame itself not
// counted). Arg 0: read; 1: write of 0x5A bytes; 2: write of random bytes. warm: a clean request
// (the DCU status read every trap operation starts with) goes first, so that the bulk transfer's
// first block skips its drain, as a kept-on sending target needs to show the resend.
void BM_JtagPhases(benchmark::State& state, const char* fault, bool warm) {
  const int mode = static_cast<int>(state.range(0));
  const std::size_t count = 64 * 1024;
  const std::uint32_t at = mode == 0 ? sim::kSimFlash1Base + 0x10000 : 0x40040000;
  JtagBench b(fault);
  if (!b.applied) state.SkipWithError("no such fault switch");
  std::vector<std::uint8_t> data = mode == 1 ? std::vector<std::uint8_t>(count, 0x5A) : Pattern(count, 7);
  if (mode == 0) data.assign(b.memories.flash1.begin() + 0x10000, b.memories.flash1.begin() + 0x10000 + count);
  for (auto _ : state) {
    b.service.tap.StartJtag(b.log);
    std::uint32_t status = 0;
    if (warm && !b.service.memory.ReadWord(0x3000, status)) state.SkipWithError("the status read failed");
    b.meter.Clear();
    std::uint64_t done = 0;
    std::vector<std::uint8_t> back(count);
    if (mode == 0) {
      done = b.service.memory.ReadMemory(back, at, count);
    } else {
      done = b.service.memory.WriteMemory(data.data(), at, at, 0, count);
      std::copy_n(b.memories.ram.begin() + (at - sim::kSimRamBase), count, back.begin());
    }
    const bench::Tally t = b.meter.Read();
    b.service.tap.EndJtag(b.log);
    if (done < count || back != data) state.SkipWithError("the data did not arrive byte-exact");
    ReportPhases(state, t, count);
  }
}
#define TEVARRO_PHASES(name, fault, warm) \
  BENCHMARK_CAPTURE(BM_JtagPhases, name, fault, warm)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"read0_write5A1_random2"})->Iterations(1)
TEVARRO_PHASES(healthy, "", false);
TEVARRO_PHASES(late_acknowledge_20, "late-acknowledge:20", false);
TEVARRO_PHASES(late_acknowledge_69, "late-acknowledge:69", false);
TEVARRO_PHASES(keeps_sending_1500, "keeps-sending:1500", true);
TEVARRO_PHASES(jtag_chain_two, "jtag-chain-two", false);

// Whole operations, frame included.
void BM_JtagReceive2MiB(benchmark::State& state, const char* fault) {
  JtagBench b(fault);
  if (!b.applied) state.SkipWithError("no such fault switch");
  std::vector<std::uint8_t> buffer(k2MiB + 256);
  for (auto _ : state) {
    b.meter.Clear();
    b.service.tap.StartJtag(b.log);
    const auto done = b.service.memory.ReadMemory(buffer, sim::kSimFlash1Base, k2MiB);
    b.service.tap.EndJtag(b.log);
    const bench::Tally t = b.meter.Read();
    if (done < k2MiB || !std::equal(b.memories.flash1.begin(), b.memories.flash1.begin() + k2MiB, buffer.begin()))
      state.SkipWithError("the receive was not byte-exact");
    ReportPhases(state, t, k2MiB);
    ReportSeconds(state, t);
  }
}
BENCHMARK_CAPTURE(BM_JtagReceive2MiB, healthy, "")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_JtagReceive2MiB, late_acknowledge_69, "late-acknowledge:69")->Iterations(1)->Unit(benchmark::kSecond);

// Flash 1 programmed whole with an image that differs in every block.
// Arg 1: forced (erase, program, verify); 0: the default settings (a compare read first).
void BM_JtagProgramAndVerify2MiB(benchmark::State& state, const char* fault) {
  JtagBench b(fault);
  if (!b.applied) state.SkipWithError("no such fault switch");
  b.settings.ForzarJtag = state.range(0) != 0;
  const auto image = Pattern(k2MiB, 99);
  for (auto _ : state) {
    b.meter.Clear();
    FlashProgramRequest request;
    request.chip = 1;
    request.address = sim::kSimFlash1Base;
    request.data = image.data();
    request.count = k2MiB;
    const auto done = b.service.flash.ProgramFlashRange(request, b.ctx).done;
    const bench::Tally t = b.meter.Read();
    if (done != k2MiB || !std::equal(image.begin(), image.end(), b.memories.flash1.begin()))
      state.SkipWithError("the flash does not hold the image");
    ReportPhases(state, t, k2MiB);
    ReportSeconds(state, t);
    state.counters["trap_polls"] = b.target.stats().trap_polls;
  }
}
#define TEVARRO_PROGRAM(name, fault) \
  BENCHMARK_CAPTURE(BM_JtagProgramAndVerify2MiB, name, fault)->Arg(1)->Arg(0)->ArgNames({"forced"})->Iterations(1)->Unit(benchmark::kSecond)
TEVARRO_PROGRAM(healthy, "");
TEVARRO_PROGRAM(late_acknowledge_69, "late-acknowledge:69");
TEVARRO_PROGRAM(keeps_sending_1500, "keeps-sending:1500");
TEVARRO_PROGRAM(trap_slow_50, "trap-slow:50");
TEVARRO_PROGRAM(dcu_slow_100, "dcu-slow:100");

// A serial port that takes every command and answers nothing by itself.
class SilentSerialPort final : public SerialPort {
 public:
  bool Open(const SerialParameters&, OpenError&) override { return true; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  bool Configure(const SerialParameters&, Message&) override { return true; }
  bool Write(std::string_view, Message&) override { return true; }
  void SetReceiveHandler(std::function<void(std::string_view)> h) override { handler = std::move(h); }
  std::vector<SerialPortInfo> AvailablePorts() const override { return {}; }
  std::function<void(std::string_view)> handler;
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

// One whole upload data phase of size bytes into the simulated boot loader: "Enviar", the
// acceptance (the data phase runs inside it), the end of programming and the verification.
struct UploadRun {
  bench::UploadTally tally;
  bool exact = false;
};

UploadRun Upload(std::size_t size) {
  sim::DecoderMemories memories = sim::DemoMemories();
  sim::BootLoader loader(memories, nullptr);
  std::mutex lock;
  sim::SimulatedParallelPort cable(&lock);
  cable.Attach(&loader);
  bench::UploadWireMeter meter(cable);
  SteppingClock clock;
  SilentDialogs dialogs;
  NoTimers timers;
  SilentSerialPort serial;
  HostServices host;
  host.dialogs = &dialogs;
  host.timers = &timers;
  host.clock = &clock;
  host.serial_port = &serial;
  host.port_io = &meter;
  Session session(host, "/nonexistent/");
  const auto image = Pattern(size, 5);
  const std::uint16_t sum = static_cast<std::uint16_t>(std::accumulate(image.begin(), image.end(), 0u));
  OperationContext ctx = session.Context();
  session.firmware_upload.Start(UploadRequestFromSettings(session.settings, image), ctx);
  loader.Listen(sim::LoaderJob{"DL", sim::kSimFlash1Base, size, sum});
  serial.handler("$.DL\r");  // the acceptance: the data phase runs inside this call
  UploadRun run;
  run.tally = meter.tally;
  run.exact = session.firmware_upload.last_result().done == size && loader.stats().uploads_programmed == 1 &&
              std::equal(image.begin(), image.end(), memories.flash1.begin());
  serial.handler("$.DL\r");  // end of programming
  serial.handler("$.DL\r");  // the verification answer ends the upload
  return run;
}

void BM_UploadPhases(benchmark::State& state) {
  for (auto _ : state) {
    const UploadRun small = Upload(k2MiB / 2);
    const UploadRun whole = Upload(k2MiB);
    if (!small.exact || !whole.exact) state.SkipWithError("the upload did not arrive byte-exact");
    const bench::UploadTally per = whole.tally - small.tally;
    const double n = static_cast<double>(k2MiB - k2MiB / 2);
    state.counters["status_reads"] = static_cast<double>(per.status_reads) / n;
    state.counters["data_writes"] = static_cast<double>(per.data_writes) / n;
    state.counters["control_reads"] = static_cast<double>(per.control_reads) / n;
    state.counters["control_writes"] = static_cast<double>(per.control_writes) / n;
    state.counters["accesses_per_byte"] = static_cast<double>(per.Total()) / n;
    state.counters["setup"] =
        static_cast<double>(whole.tally.Total()) - static_cast<double>(per.Total()) * 2.0;  // accesses, not per byte
    state.counters["seconds_at_1us_2MiB"] = static_cast<double>(whole.tally.Total()) * kSecondsPerAccess;
  }
}
BENCHMARK(BM_UploadPhases)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tevarro
