/*
 * Answers port reads and writes from memory for the peripherals attached to it. A data write is
 * stored in the shared host lines, which are then shown to the peripherals in order of attachment.
 * A status read starts from fresh idle lines, lets those peripherals change them in the same
 * order, and packs the result into one byte. Peripherals are held as bare pointers, so they must
 * outlive the port's use.
 */
#pragma once
// TEMPORARY stand-in until the simulated parallel port is merged; deleted then.
#include <cstdint>
#include <vector>
#include "parallel/port_io.h"
namespace tevarro::sim {
struct HostLines { std::uint8_t data = 0; bool strobe_n = true, autofd_n = true, init_n = true, selectin_n = true, data_is_input = false; };
struct PeripheralLines { bool fault_n = true, select = true, paper_error = false, ack_n = true, busy = false; };
class ParallelPeripheral {
 public:
  virtual ~ParallelPeripheral() = default;
  virtual void OnHostLines(const HostLines& lines) = 0;
  virtual void DriveStatus(PeripheralLines& lines) = 0;
};
class SimulatedParallelPort : public PortIo {
 public:
  void Attach(ParallelPeripheral* p) { peripherals_.push_back(p); }
  std::uint8_t PortIn(std::uint16_t a) override {
    if ((a & 3) == 1) {
      PeripheralLines l;
      for (auto* p : peripherals_) p->DriveStatus(l);
      // Busy is the one inverted bit: idle lines give 0x08 + 0x10 + 0x40 + 0x80 = 0xD8.
      return (l.fault_n ? 0x08 : 0) | (l.select ? 0x10 : 0) | (l.paper_error ? 0x20 : 0) | (l.ack_n ? 0x40 : 0) | (l.busy ? 0 : 0x80);
    }
    if ((a & 3) == 2) return control_;
    return lines_.data;
  }
  void PortOut(std::uint16_t a, std::uint8_t v) override {
    if ((a & 3) == 0) lines_.data = v; else if ((a & 3) == 2) control_ = v; else return;
    for (auto* p : peripherals_) p->OnHostLines(lines_);
  }
  bool OpenPortAccess(std::string&) override { return true; }
  void ClosePortAccess() override {}
  bool NeedsPermission() const override { return false; }
 private:
  std::vector<ParallelPeripheral*> peripherals_; HostLines lines_; std::uint8_t control_ = 0x0C;
};
}
