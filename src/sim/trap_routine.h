// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A native stand-in for the trap routine, once the DCU has started it: it watches its command
// block, takes a command when the command word is written, and, like a routine busy with a flash
// chip, needs a few status polls before it reports the command done. It runs only the
// simulator's own placeholder image; any other routine is taken for a real one and never starts.
#include <array>
#include <cstdint>
#include <vector>

#include "sim/jtag_target_faults.h"

namespace tevarro::sim {

class DecoderBus;

// The placeholder the simulator hands over as its trap routine (696 bytes, marked): only this
// target accepts it, and the real-hardware lookup refuses it.
std::vector<std::uint8_t> SimulatedTrapImage();

class TrapRoutine {
 public:
  TrapRoutine(DecoderBus& bus, JtagTargetFaults& faults, JtagTargetStats& stats)
      : bus_(bus), faults_(faults), stats_(stats) {}

  // The DCU jumped to entry: true when the placeholder lies there whole, in RAM, and now runs.
  bool Start(std::uint32_t entry);
  bool running() const { return running_; }

  // Bytes were written from address: a command written into the command word is taken.
  void OnWrite(std::uint32_t address, std::size_t count);
  // A block read from address is about to be answered. A status poll of a running command moves
  // it on (the poll that finishes it already sees it done); false when the poll gets no answer.
  bool OnRead(std::uint32_t address);

 private:
  void Take(std::uint32_t command);
  void Finish();
  bool Intact();

  DecoderBus& bus_;
  JtagTargetFaults& faults_;
  JtagTargetStats& stats_;
  bool running_ = false;
  std::uint32_t entry_ = 0;
  std::uint32_t block_ = 0;    // T, read from the block pointer when the routine started
  std::uint32_t command_ = 0;  // the command being carried out, 0 while waiting for one
  int polls_left_ = 0;
  std::array<std::uint32_t, 8> words_{};  // the command block as it was when the command came
};

}  // namespace tevarro::sim
