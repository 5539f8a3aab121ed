// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trap routine the simulated decoder hands to the program: its marked placeholder, straight
// from memory, so that no file is needed and none is ever written where real hardware looks.
#include "jtag/trap_image.h"

namespace tevarro::sim {

class SimulatedTrapSource final : public TrapSource {
 public:
  std::optional<std::vector<std::uint8_t>> LoadTrapImage(Message& failure) override;
  int loads = 0;  // how often the program asked for it
};

}  // namespace tevarro::sim
