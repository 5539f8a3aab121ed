// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated decoder's parallel cable as a port backend: the host's register writes become
// line levels through the port's inversions, the devices on the cable see those levels, and a
// status read is built from the lines they drive. Deterministic: nothing happens between accesses.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "parallel/port_io.h"

namespace tevarro::sim {

// Line levels on the connector (true = high), after the port's inversions.
struct HostLines {
  std::uint8_t data = 0;
  bool strobe_n = true, autofd_n = true, init_n = true, selectin_n = true, data_is_input = false;
};
struct PeripheralLines {
  bool fault_n = true, select = true, paper_error = false, ack_n = true, busy = false;
};

// How the port itself misbehaves; the defaults are those of a working port.
struct ParallelPortFaults {
  // Nothing answers at the port's addresses (no port there, or one switched off): every register
  // reads FF and writes reach no line.
  bool dead = false;
  friend bool operator==(const ParallelPortFaults&, const ParallelPortFaults&) = default;
};

// A device on the simulated cable: the boot-loader peripheral, the JTAG target.
class ParallelPeripheral {
 public:
  virtual ~ParallelPeripheral() = default;
  // The host wrote the data or control register; lines are the new levels.
  virtual void OnHostLines(const HostLines& lines) = 0;
  // The host reads the status register: set the lines this peripheral drives now, leave the rest.
  virtual void DriveStatus(PeripheralLines& lines) = 0;
};

class SimulatedParallelPort : public PortIo {
 public:
  // lock, when given, is held around every access and every call into a peripheral: the mutex
  // under which the decoder's serial side touches the same memories.
  explicit SimulatedParallelPort(std::mutex* lock = nullptr);

  // Peripherals are asked in the order attached; a later one overrides an earlier one's lines.
  // The JTAG target is attached first and the boot loader last (it drives lines only while it
  // listens, after the service monitor accepted an upload).
  void Attach(ParallelPeripheral* peripheral);
  void Detach(ParallelPeripheral* peripheral);

  std::uint8_t PortIn(std::uint16_t address) override;
  void PortOut(std::uint16_t address, std::uint8_t value) override;
  // No permission is needed on the simulated cable.
  bool OpenPortAccess(std::uint16_t, std::uint16_t, Message&) override { return true; }
  bool ClosePortAccess(std::uint16_t, std::uint16_t) override { return true; }
  bool NeedsPermission() const override { return false; }
  // The simulated port answers at whatever base the program addresses.
  void SetBase(std::uint16_t base) override;
  Message Description() const override { return Message(OwnText::SimulatedPort); }

  // Taken at the next access.
  void SetFaults(const ParallelPortFaults& faults);

  // What the host drives now and the registers as last written (for tests).
  HostLines host_lines() const;
  std::uint8_t control_register() const;
  std::uint8_t extended_control_register() const;
  // Register accesses since construction: every PortIn and PortOut, at any address.
  std::uint64_t reads() const;
  std::uint64_t writes() const;

 private:
  HostLines LinesLocked() const;
  void NotifyLocked();
  void NotifyDataLocked();

  mutable std::mutex own_lock_;
  std::mutex* lock_;
  std::vector<ParallelPeripheral*> peripherals_;
  std::uint16_t base_ = 0x378;
  std::uint8_t data_ = 0;
  std::uint8_t control_ = 0x0C;  // after power-up: nInit high, nSelectIn low
  HostLines lines_ = LinesLocked();
  std::uint8_t extended_control_ = 0;
  ParallelPortFaults faults_;
  std::uint64_t reads_ = 0;
  std::uint64_t writes_ = 0;
};

}  // namespace tevarro::sim
