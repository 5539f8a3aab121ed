// SPDX-License-Identifier: GPL-3.0-or-later
// A full EEPROM read (128 rows, one command and one reply each) from the simulated decoder
// through a pseudo-terminal: QSerialPort, the serial link and the transfer, the simulator
// answering at once on its own thread. What it measures is the program's own share of a read;
// on a real 9600 baud line the wire alone takes about 7 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "pty_session.h"

namespace {

using namespace tevarro;

void BM_FullEepromReadOverPty(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_eeprom_read";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);

  PtySession pty;
  std::string error;
  if (!pty.Open("/nonexistent/", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  SilentDialogs& dialogs = pty.dialogs;
  EepromTransfer& transfer = pty.session->eeprom_transfer;

  for (auto _ : state) {
    OperationContext ctx = pty.session->Context();
    transfer.Start(EepromTransferRequest{}, ctx);
    while (transfer.running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (transfer.last_result().outcome != Outcome::Done) {
      state.SkipWithError(dialogs.last_text.c_str());
      break;
    }
  }
  state.counters["rows_per_s"] = benchmark::Counter(128.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FullEepromReadOverPty)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
