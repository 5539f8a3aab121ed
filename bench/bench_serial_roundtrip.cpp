// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own cost of one command and its reply through the pseudo-terminal: QSerialPort,
// the serial link's dispatch and the simulated service monitor on its thread. On the wire one
// EEPROM row takes about 55 ms at 9600 baud (11 + 39 characters of 11 bits); the aim is to stay
// under 1 % of that.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "pty_session.h"
#include "shell/hex.h"

namespace {

using namespace tevarro;

void BM_EepromRowRoundTrip(benchmark::State& state) {
  int argc = 1;
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  PtySession pty;
  std::string error;
  if (!pty.Open("/tmp/", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Session& session = *pty.session;
  struct ReplyCounter final : SerialClient {
    int replies = 0;
    void OnLine(const std::string&) override { ++replies; }
    void OnReplyTimeout() override {}
  } counter;
  int& replies = counter.replies;
  session.serial_link.SetClient(ReplyRoute::EepromRead, &counter);
  session.serial_link.SetOperationKind(OperationKind::EepromReadAll);
  const std::string command = AppendCommandChecksum("%EE?7F010");

  for (auto _ : state) {
    const int before = replies;
    session.serial_link.SendCommand(command);
    while (replies == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The logs grow by one line per command; keep them from dominating a long run.
    if (session.eeprom_log.Lines().size() > 4096) {
      session.eeprom_log.Clear();
      session.terminal_log.Clear();
    }
  }
  state.counters["wire_ms_9600"] = 55.0;
  pty.port.Close();
}
BENCHMARK(BM_EepromRowRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
