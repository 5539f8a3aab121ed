// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated decoder's fault switches by name, so that a technician or a test can rehearse
// each failure against the real program: "tevarro-cli simulate --fault garbage", "tevarro
// --simulate --fault error-replies:3". One table row per switch.
#include <string>
#include <string_view>
#include <vector>

#include "sim/boot_loader.h"
#include "sim/jtag_target.h"
#include "sim/service_monitor.h"

namespace tevarro::sim {

// Every fault switch of the simulated decoder, one struct per part of it.
struct SimulatorFaults {
  ServiceMonitorFaults monitor;
  BootLoaderFaults boot_loader;
  JtagTargetFaults jtag;
  ParallelPortFaults port;
};

struct FaultSwitch {
  std::string_view name;
  // What N means, empty for a switch without a number; N runs from min_number to 1000000.
  std::string_view number;
  int min_number;
  std::string_view effect;
  void (*set)(SimulatorFaults& faults, int n);
};

// Every switch, in the order --help lists them.
const std::vector<FaultSwitch>& FaultSwitches();

// Sets the switch that fault_text ("KIND" or "KIND:N") names; false with the reason when there is no
// such switch or N is missing or out of range.
bool ApplyFaultSwitch(std::string_view fault_text, SimulatorFaults& faults, std::string& error);

class SimulatedDecoder;
// Sets every part of decoder to misbehave as faults say.
void SetFaults(SimulatedDecoder& decoder, const SimulatorFaults& faults);

// The switches as --help shows them: one "KIND[:N]  effect" line each, indented.
std::string FaultSwitchHelp();
// The switches on one line: "no-reply, error-replies:N, ...".
std::string FaultSwitchNames();

}  // namespace tevarro::sim
