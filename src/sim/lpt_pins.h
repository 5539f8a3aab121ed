// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The standard PC parallel port as the simulated cable wires it: the registers at their offsets
// from the base, which bit of which register is which connector line, and the lines the port
// inverts between register and connector. The simulator's own statement of the port.
#include <array>
#include <cstdint>

namespace tevarro::sim::lpt_pins {

inline constexpr int kData = 0;
inline constexpr int kStatus = 1;
inline constexpr int kControl = 2;
inline constexpr int kExtendedControl = 0x402;

enum class Line { Fault, Select, PaperError, Ack, Busy, Strobe, AutoFeed, Init, SelectIn };

struct Pin {
  Line line;
  int reg;  // kStatus or kControl
  std::uint8_t mask;
  bool inverted;  // a 1 in the register is the line low
  int db25;
};

inline constexpr std::array<Pin, 9> kPins = {{
    {Line::Fault, kStatus, 0x08, false, 15},       // nFault
    {Line::Select, kStatus, 0x10, false, 13},      // Select
    {Line::PaperError, kStatus, 0x20, false, 12},  // PError
    {Line::Ack, kStatus, 0x40, false, 10},         // nAck
    {Line::Busy, kStatus, 0x80, true, 11},         // Busy: a busy peripheral reads as 0
    {Line::Strobe, kControl, 0x01, true, 1},       // nStrobe
    {Line::AutoFeed, kControl, 0x02, true, 14},    // nAutoFd
    {Line::Init, kControl, 0x04, false, 16},       // nInit: 0 holds the peripheral in reset
    {Line::SelectIn, kControl, 0x08, true, 17},    // nSelectIn
}};

// Control bit 5 reaches no line: with it set the port stops driving the data lines.
inline constexpr std::uint8_t kControlDataInput = 0x20;
// Status bits 0 to 2 are not on the connector; an unconnected input reads as 1.
inline constexpr std::uint8_t kStatusUnwired = 0x07;

constexpr const Pin& PinOf(Line line) {
  for (const Pin& p : kPins)
    if (p.line == line) return p;
  return kPins[0];  // every Line has its row
}

// The level (true = high) a register value puts on a pin's line.
constexpr bool LineLevel(const Pin& p, std::uint8_t register_value) {
  return ((register_value & p.mask) != 0) != p.inverted;
}

// The register bit a pin's line level reads as.
constexpr std::uint8_t RegisterBit(const Pin& p, bool high) { return high != p.inverted ? p.mask : 0; }

}  // namespace tevarro::sim::lpt_pins
