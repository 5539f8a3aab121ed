// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated decoder as the hosts use it: its memories and the service monitor, reachable as
// two serial backends: a pseudo-terminal served by a thread of its own (the windowed
// demonstration, end-to-end tests, other programs) and an in-process port pumped by the host
// (deterministic); and the parallel cable with the JTAG target and the boot loader on it.
// Replies depend only on the commands, the port accesses and the memories.
//
//   sim::SimulatedDecoder decoder;              // demonstration contents
//   decoder.LoadState(dir, error);              // or the memories saved by an earlier run
//   std::string path = decoder.StartSerial(error);  // open path with the serial port backend
//   SerialPort& port = decoder.in_process_serial();  // or this port, and Pump() it
//   ...
//   decoder.SaveState(dir, error);              // at exit, with --sim-state
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "sim/boot_loader.h"
#include "sim/decoder_memories.h"
#include "sim/in_process_serial_port.h"
#include "sim/jtag_target.h"
#include "sim/serial_server.h"
#include "sim/service_monitor.h"
#include "sim/simulated_parallel_port.h"

namespace tevarro::sim {

class SimulatedDecoder {
 public:
  // Starts with the built-in demonstration memories.
  SimulatedDecoder();
  // Stops the serial side; the state is not saved implicitly.
  ~SimulatedDecoder();
  SimulatedDecoder(const SimulatedDecoder&) = delete;
  SimulatedDecoder& operator=(const SimulatedDecoder&) = delete;

  // Replaces the memories with those saved in dir (files that are missing keep the demo contents).
  bool LoadState(const std::string& dir, Message& error);
  // Saves the memories into dir, each file written safely.
  bool SaveState(const std::string& dir, Message& error);

  // Starts the service monitor on a new pseudo-terminal: the slave's device path, or empty with
  // the reason in error.
  std::string StartSerial(std::string& error);
  void StopSerial();
  // The device path of the running serial side, empty when stopped.
  std::string serial_path() const;

  // Fault switches, taken by the next command the monitor frames.
  void SetFaults(const ServiceMonitorFaults& faults);
  ServiceMonitorFaults faults() const;
  ServiceMonitorStats stats() const;
  std::optional<AcceptedUpload> accepted_upload() const;

  // Runs f on the memories under the lock the serial thread takes.
  void WithMemories(const std::function<void(DecoderMemories&)>& f);
  DecoderMemories MemoriesSnapshot() const;

  // A line the decoder sends without being asked (the loaders' report after the data phase).
  void SendSerialLine(const std::string& line);

  // The service monitor as an in-process serial port (see in_process_serial_port.h).
  InProcessSerialPort& in_process_serial() { return in_process_serial_; }

  // The parallel cable, a port backend for the session (every access takes the decoder's lock).
  SimulatedParallelPort& parallel_port() { return parallel_port_; }
  // The boot loader's fault switches, taken at the next port access.
  void SetBootLoaderFaults(const BootLoaderFaults& faults);
  BootLoaderStats boot_loader_stats() const;
  bool boot_loader_listening() const;
  // The processor's JTAG port on the same cable. Its fault switches are read at each port access;
  // set them while no operation runs.
  JtagTarget& jtag_target() { return jtag_target_; }

 private:
  mutable std::mutex lock_;
  DecoderMemories memories_;
  ServiceMonitor monitor_;
  // The serial side: both backends serve the same monitor under lock_.
  SerialServer server_;
  InProcessSerialPort in_process_serial_;
  // The parallel side, over the same memories and lock: the simulated parallel port, with the
  // JTAG target attached first and the boot-loader peripheral last (the boot loader only drives
  // its lines once the monitor has accepted an upload).
  BootLoader boot_loader_;
  JtagTarget jtag_target_;
  SimulatedParallelPort parallel_port_;
};

}  // namespace tevarro::sim
