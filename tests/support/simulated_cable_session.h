// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A started session on the simulated decoder's parallel cable (no serial port), with the shipped
// chip and model files in its data directory and the simulator's trap routine.
#include <filesystem>
#include <memory>
#include <vector>

#include "session/session.h"
#include "shell/stop.h"
#include "sim/simulated_decoder.h"
#include "sim/simulated_trap.h"
#include "support/fake_host.h"

namespace tevarro::testing {

struct SimulatedCableSession {
  SimulatedCableSession() {
    CopyShippedData(host.dir.path());
    HostServices services = host.Services();
    services.port_io = &decoder.parallel_port();
    services.stop = &stop;
    session = std::make_unique<Session>(services, host.dir.str());
    session->Start({.open_serial_port = false, .ports = std::vector<SerialPortInfo>{}});
    session->jtag.SetTrapSource(&trap);
  }

  FakeHost host;
  // The session's stop request, as a stop button would set it.
  StopFlag stop;
  sim::SimulatedDecoder decoder;
  sim::SimulatedTrapSource trap;
  std::unique_ptr<Session> session;
};

}  // namespace tevarro::testing
