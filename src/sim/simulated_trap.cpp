// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simulated_trap.h"

#include "sim/jtag_target.h"

namespace tevarro::sim {

// Builds the placeholder image afresh on each call, counts it and reports no failure.
std::optional<std::vector<std::uint8_t>> SimulatedTrapSource::LoadTrapImage(Message&) {
  ++loads;
  return SimulatedTrapImage();
}

}  // namespace tevarro::sim
