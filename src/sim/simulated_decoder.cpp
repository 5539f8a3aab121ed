// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simulated_decoder.h"

namespace tevarro::sim {

// Puts the service monitor, the boot loader and the JTAG target on one set of memories, so what
// one path writes the others see. Hosts reach them through two serial backends and a parallel
// port, which share lock_ with the accessors here. Those accessors return copies, so no caller
// keeps a reference into state the serial thread may change.
SimulatedDecoder::SimulatedDecoder()
    : memories_(DemoMemories()),
      monitor_(memories_),
      server_(monitor_, lock_),
      in_process_serial_(monitor_, lock_),
      // Called under lock_ from a port access; neither serial path takes it.
      boot_loader_(memories_, [this](const std::string& line) { SendSerialLine(line); }),
      jtag_target_(memories_),
      parallel_port_(&lock_) {
  monitor_.SetBootLoader(&boot_loader_);
  // Both cables in one: the JTAG target first, the boot loader last, so that while the boot loader
  // listens its lines win; JTAG operations never write the control register it follows.
  parallel_port_.Attach(&jtag_target_);
  parallel_port_.Attach(&boot_loader_);
}

// Runs before any member is destroyed, so the serial side stops while the monitor and lock it uses
// still exist.
SimulatedDecoder::~SimulatedDecoder() { StopSerial(); }

bool SimulatedDecoder::LoadState(const std::string& dir, Message& error) {
  std::lock_guard guard(lock_);
  // Loading into a copy leaves the live memories untouched when it fails.
  DecoderMemories loaded = memories_;
  if (!LoadMemories(dir, loaded, error)) return false;
  // Assigns into the same object, so the components constructed on memories_ stay attached to it.
  memories_ = std::move(loaded);
  return true;
}

bool SimulatedDecoder::SaveState(const std::string& dir, Message& error) {
  std::lock_guard guard(lock_);
  return SaveMemories(dir, memories_, error);
}

std::string SimulatedDecoder::StartSerial(std::string& error) { return server_.Start(error); }

void SimulatedDecoder::StopSerial() { server_.Stop(); }

std::string SimulatedDecoder::serial_path() const { return server_.Running() ? server_.slave_path() : std::string(); }

void SimulatedDecoder::SetFaults(const ServiceMonitorFaults& faults) {
  std::lock_guard guard(lock_);
  monitor_.faults = faults;
}

ServiceMonitorFaults SimulatedDecoder::faults() const {
  std::lock_guard guard(lock_);
  return monitor_.faults;
}

ServiceMonitorStats SimulatedDecoder::stats() const {
  std::lock_guard guard(lock_);
  return monitor_.stats();
}

std::optional<AcceptedUpload> SimulatedDecoder::accepted_upload() const {
  std::lock_guard guard(lock_);
  return monitor_.accepted_upload();
}

void SimulatedDecoder::WithMemories(const std::function<void(DecoderMemories&)>& f) {
  std::lock_guard guard(lock_);
  // f runs with lock_ held, and the mutex is not recursive: calling stats(), MemoriesSnapshot() or
  // a port access from f would deadlock.
  f(memories_);
}

DecoderMemories SimulatedDecoder::MemoriesSnapshot() const {
  std::lock_guard guard(lock_);
  return memories_;
}

// Takes no lock_, because the boot loader calls it during a port access that already holds it.
void SimulatedDecoder::SendSerialLine(const std::string& line) {
  if (server_.Running()) {
    server_.SendUnsolicited(line);
  } else {
    in_process_serial_.Deliver(line);
  }
}

void SimulatedDecoder::SetBootLoaderFaults(const BootLoaderFaults& faults) {
  std::lock_guard guard(lock_);
  boot_loader_.faults = faults;
}

BootLoaderStats SimulatedDecoder::boot_loader_stats() const {
  std::lock_guard guard(lock_);
  return boot_loader_.stats();
}

bool SimulatedDecoder::boot_loader_listening() const {
  std::lock_guard guard(lock_);
  return boot_loader_.listening();
}

}  // namespace tevarro::sim
