// SPDX-License-Identifier: GPL-3.0-or-later
#include "assembly/simulator_run.h"

namespace tevarro {

void ApplySimulatorFaults(sim::SimulatedDecoder& decoder, const sim::SimulatorFaults& faults) {
  sim::SetFaults(decoder, faults);
}

std::vector<std::string> SwitchesBeyondTheServiceMonitor(const std::vector<std::string>& fault_texts) {
  std::vector<std::string> beyond;
  for (const std::string& text : fault_texts) {
    // Each switch alone on a healthy decoder: whatever it changed besides the monitor is beyond it.
    sim::SimulatorFaults faults;
    std::string ignored;
    if (!sim::ApplyFaultSwitch(text, faults, ignored)) continue;
    // Comparing with default faults finds what the switch touched. A text that changes only the
    // monitor leaves all three parts equal and is left out.
    if (!(faults.boot_loader == sim::BootLoaderFaults{}) || !(faults.jtag == sim::JtagTargetFaults{}) ||
        !(faults.port == sim::ParallelPortFaults{}))
      beyond.push_back(text);
  }
  return beyond;
}

SimulatorRun::~SimulatorRun() { decoder_.StopSerial(); }

bool SimulatorRun::Start(const std::optional<std::string>& state_dir, const std::vector<std::string>& fault_texts,
                         Message& error) {
  if (state_dir) {
    // Held before the load: another program's save must not come between this load and this
    // run's own save.
    lock_ = FolderLock::Take(*state_dir, error);
    if (!lock_) return false;
    Message why;
    // state_dir_ is still unset here, so after a failed load Finish has no folder to save into and
    // cannot overwrite what could not be read.
    if (!decoder_.LoadState(*state_dir, why)) {
      error = Message(OwnText::SimStateNotLoaded, {why});
      lock_.reset();
      return false;
    }
    state_dir_ = state_dir;
  }
  sim::SimulatorFaults faults;
  // The switches add up in one set, which is applied to the decoder once, after the last text.
  for (const std::string& text : fault_texts) {
    std::string ignored;
    sim::ApplyFaultSwitch(text, faults, ignored);
  }
  ApplySimulatorFaults(decoder_, faults);
  return true;
}

std::string SimulatorRun::ServeSerial(Message& error) {
  // A path already being served is returned again, so repeated calls share one pseudo-terminal.
  std::string path = decoder_.serial_path();
  if (!path.empty()) return path;
  std::string why;
  path = decoder_.StartSerial(why);
  if (path.empty()) error = Message(OwnText::SimulatorNotStarted, {why});
  return path;
}

bool SimulatorRun::Finish(Message& error) {
  if (finished_) return true;
  // Set before the save, so a failed save is not tried again: a second call returns true and
  // leaves error as it was.
  finished_ = true;
  decoder_.StopSerial();
  bool saved = true;
  if (state_dir_) {
    Message why;
    saved = decoder_.SaveState(*state_dir_, why);
    if (!saved) error = Message(OwnText::SimStateNotSaved, {why});
  }
  // Released only after the save, whether or not it worked, so another program cannot load the
  // folder while it is half written.
  lock_.reset();
  return saved;
}

}  // namespace tevarro
