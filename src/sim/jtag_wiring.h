// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the JTAG cable puts the processor's test port on the parallel port, as the simulated
// decoder is wired: four data lines from the PC, and the target's TDO back on Select (pin 13),
// where a high line is a 1. The data lines are not inverted, so their levels are the data byte.
#include <cstdint>

namespace tevarro::sim::jtag_wiring {

inline constexpr std::uint8_t kTms = 0x01;       // D0, pin 2
inline constexpr std::uint8_t kTck = 0x02;       // D1, pin 3
inline constexpr std::uint8_t kTdi = 0x04;       // D2, pin 4
inline constexpr std::uint8_t kDcuReset = 0x08;  // D3, pin 5: while low, the test logic is held in reset

}  // namespace tevarro::sim::jtag_wiring
