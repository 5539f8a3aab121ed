// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the upload's byte loop. On real hardware every port access is an I/O cycle of
// about 1 us on the ISA-speed parallel port, so the loop's speed is set by how many accesses a
// byte needs; the program's own work per byte should stay a small fraction of that.
//
// Counters reported:
//   accesses_per_byte    port reads and writes per data byte (5: the Busy read, the data write,
//                        strobe low, strobe high and the acknowledge read, the strobe starting from
//                        the control value the operation last wrote; the bare Busy/Strobe
//                        handshake needs 4)
//   KiB_per_s_at_1us     the throughput those accesses allow at 1 us each
//   cpu_share_percent    the program's time per byte over the port time per byte at 1 us
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "parallel/firmware_upload.h"
#include "parallel/parallel_link.h"
#include "parallel/port_registers.h"
#include "session/session.h"
#include "shell/silent_dialogs.h"
#include "sim/boot_loader.h"
#include "sim/simulated_parallel_port.h"

namespace {

using namespace tevarro;

constexpr double kAccessUs = 1.0;
constexpr int kHandshakeMinimum = 4;

// A port that costs nothing: a peripheral that is never busy and always acknowledges.
class NullPort final : public PortIo {
 public:
  std::uint8_t PortIn(std::uint16_t) override {
    ++accesses;
    return lpt::status::kBusy | lpt::status::kAck | lpt::status::kFault | lpt::status::kSelect;
  }
  void PortOut(std::uint16_t, std::uint8_t) override { ++accesses; }
  bool OpenPortAccess(std::uint16_t, std::uint16_t, Message&) override { return true; }
  bool ClosePortAccess(std::uint16_t, std::uint16_t) override { return true; }
  bool NeedsPermission() const override { return false; }
  std::uint64_t accesses = 0;
};

// Time that passes only as it is read, so the upload's pauses cost nothing here.
class SteppingClock final : public Clock {
 public:
  std::uint64_t NowMs() override { return ++now; }
  std::uint64_t now = 0;
};

void Report(benchmark::State& state, std::uint64_t accesses, std::uint64_t bytes) {
  const double per_byte = static_cast<double>(accesses) / static_cast<double>(bytes);
  state.counters["accesses_per_byte"] = per_byte;
  state.counters["handshake_minimum"] = kHandshakeMinimum;
  state.counters["KiB_per_s_at_1us"] = 1e6 / (per_byte * kAccessUs) / 1024.0;
  // Seconds per byte of the program's own work, over the port's time per byte.
  state.counters["cpu_share_percent"] = benchmark::Counter(
      static_cast<double>(bytes) * per_byte * kAccessUs * 1e-6 / 100.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// One SendLinkByte per iteration over the null port: the handshake alone.
void BM_SendLinkByteNullPort(benchmark::State& state) {
  NullPort port;
  SteppingClock clock;
  PortAccess access(port, clock);
  Settings settings;
  SilentDialogs dialogs;
  MessageCatalogue catalogue;
  ParallelLink link(access, settings, dialogs, nullptr);
  std::uint8_t value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(link.SendLinkByte(value++));
  Report(state, port.accesses, static_cast<std::uint64_t>(state.iterations()));
}
BENCHMARK(BM_SendLinkByteNullPort);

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

// The whole data phase of a 2 MiB upload (progress every 12287 bytes included) over the null
// port: "Enviar", the acceptance, the loop, the closing negotiation.
void BM_DataPhaseNullPort(benchmark::State& state) {
  constexpr std::size_t kImage = 2 * 1024 * 1024;
  NullPort port;
  SteppingClock clock;
  SilentDialogs dialogs;
  NoTimers timers;
  SilentSerialPort serial;
  HostServices host;
  host.dialogs = &dialogs;
  host.timers = &timers;
  host.clock = &clock;
  host.serial_port = &serial;
  host.port_io = &port;
  Session session(host, "/nonexistent/");
  std::uint64_t accesses = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::uint8_t> image(kImage, 0xA5);
    OperationContext ctx = session.Context();
    session.firmware_upload.Start(UploadRequestFromSettings(session.settings, std::move(image)), ctx);
    const std::uint64_t before = port.accesses;
    state.ResumeTiming();
    serial.handler("$.DL\r");  // the acceptance: the data phase runs inside this call
    state.PauseTiming();
    accesses += port.accesses - before;
    bytes += session.firmware_upload.last_result().done;
    serial.handler("$.DL\r");  // end of programming
    serial.handler("$.DL\r");  // the verification answer ends the upload
    state.ResumeTiming();
  }
  Report(state, accesses, bytes);
}
BENCHMARK(BM_DataPhaseNullPort)->Unit(benchmark::kMillisecond);

// The same handshake into the simulated boot loader (its lock and pin layer per access): what
// the tests and the demonstration pay, not a hardware figure.
void BM_SendLinkByteSimulatedCable(benchmark::State& state) {
  sim::DecoderMemories memories;
  sim::BootLoader loader(memories, nullptr);
  std::mutex lock;
  sim::SimulatedParallelPort cable(&lock);
  cable.Attach(&loader);
  loader.Listen(sim::LoaderJob{"DL", 0x7FE00000, ~std::uint64_t{0}, 0});
  SteppingClock clock;
  PortAccess access(cable, clock);
  Settings settings;
  SilentDialogs dialogs;
  MessageCatalogue catalogue;
  ParallelLink link(access, settings, dialogs, nullptr);
  const std::uint64_t before = cable.reads() + cable.writes();
  std::uint8_t value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(link.SendLinkByte(value++));
    if (loader.stats().bytes_taken >= 16 * 1024 * 1024) {
      state.PauseTiming();
      loader.Listen(sim::LoaderJob{"DL", 0x7FE00000, ~std::uint64_t{0}, 0});  // keeps its buffer bounded
      state.ResumeTiming();
    }
  }
  Report(state, cable.reads() + cable.writes() - before, static_cast<std::uint64_t>(state.iterations()));
}
BENCHMARK(BM_SendLinkByteSimulatedCable);

}  // namespace
