// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated decoder of one run of a program: its state folder held for this program alone and
// loaded at the start, its fault switches set on all of its parts (the service monitor, the boot
// loader, the JTAG target and the parallel port itself), its memories saved back at the end.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assembly/folder_lock.h"
#include "shell/message.h"
#include "sim/fault_switches.h"
#include "sim/simulated_decoder.h"

namespace tevarro {

// Sets the switches of faults on every part of decoder.
void ApplySimulatorFaults(sim::SimulatedDecoder& decoder, const sim::SimulatorFaults& faults);

// The switch texts ("KIND" or "KIND:N", each one valid) that reach beyond the serial service
// monitor: those of the boot loader, the JTAG target and the port itself, which act only where a
// program drives the simulated parallel port.
std::vector<std::string> SwitchesBeyondTheServiceMonitor(const std::vector<std::string>& fault_texts);

class SimulatorRun {
 public:
  SimulatorRun() = default;
  // Saves nothing by itself: the end of a run is Finish.
  ~SimulatorRun();
  SimulatorRun(const SimulatorRun&) = delete;
  SimulatorRun& operator=(const SimulatorRun&) = delete;

  // Holds and loads the state folder (when one is given: the decoder then starts from the
  // memories an earlier run left there) and sets the switches (texts already checked). False with
  // the reason; nothing is held then.
  bool Start(const std::optional<std::string>& state_dir, const std::vector<std::string>& fault_texts,
             Message& error);

  sim::SimulatedDecoder& decoder() { return decoder_; }

  // The service monitor on a pseudo-terminal of its own, started at the first call: its device
  // path, or empty with the reason.
  std::string ServeSerial(Message& error);

  // Stops serving and saves the memories into the state folder, then lets the folder go; false
  // with the reason when the save failed. Later calls do nothing.
  bool Finish(Message& error);

 private:
  sim::SimulatedDecoder decoder_;
  std::optional<std::string> state_dir_;
  std::unique_ptr<FolderLock> lock_;
  bool finished_ = false;
};

}  // namespace tevarro
