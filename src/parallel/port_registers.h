// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC parallel port as the protocol code and the simulator's pin layer both see it: register
// offsets, the meaning of each bit, and which bits the hardware inverts between register and line.
#include <array>
#include <cstdint>
#include <string_view>

namespace tevarro::lpt {

// Offsets from the port's base address.
constexpr std::uint16_t kData = 0, kStatus = 1, kControl = 2, kExtendedBlock = 0x400, kExtendedControl = 0x402;

// Status register (read). A 1 means the line is high, except Busy, which the port inverts: a busy
// peripheral reads as 0.
namespace status {
constexpr std::uint8_t kFault = 0x08, kSelect = 0x10, kPaperError = 0x20, kAck = 0x40, kBusy = 0x80;
}  // namespace status

// Control register (written, and read back). Strobe, AutoFeed and SelectIn drive their line low
// when the bit is 1; Init drives its line high; IrqEnable and Direction reach no line.
namespace control {
constexpr std::uint8_t kStrobe = 0x01, kAutoFeed = 0x02, kInit = 0x04, kSelectIn = 0x08, kIrqEnable = 0x10,
                       kDirection = 0x20;
}  // namespace control

// The extended control value each link opening writes (PS/2 mode, no interrupts, no DMA).
constexpr std::uint8_t kExtendedControlPs2 = 0x34;

// The wiring from register bits to connector pins. The pin layer of the simulated port builds
// its line levels from these rows, so a polarity lives here once.
struct SignalRow {
  std::uint16_t reg;      // kStatus or kControl
  std::uint8_t mask;      // the bit in that register
  std::string_view line;  // the line's name on the connector
  int pin;                // DB-25 pin
  bool inverted;          // register bit 1 = line low
};

inline constexpr std::array<SignalRow, 9> kSignals = {{
    {kStatus, status::kFault, "nFault", 15, false},
    {kStatus, status::kSelect, "Select", 13, false},
    {kStatus, status::kPaperError, "PError", 12, false},
    {kStatus, status::kAck, "nAck", 10, false},
    {kStatus, status::kBusy, "Busy", 11, true},
    {kControl, control::kStrobe, "nStrobe", 1, true},
    {kControl, control::kAutoFeed, "nAutoFd", 14, true},
    {kControl, control::kInit, "nInit", 16, false},
    {kControl, control::kSelectIn, "nSelectIn", 17, true},
}};

// The row of a register bit; nullptr when the bit reaches no line.
constexpr const SignalRow* FindSignal(std::uint16_t reg, std::uint8_t mask) {
  for (const auto& row : kSignals)
    if (row.reg == reg && row.mask == mask) return &row;
  return nullptr;
}

// The line level (true = high) of a register bit, through the table's inversion.
constexpr bool LineLevel(const SignalRow& row, std::uint8_t register_value) {
  const bool bit = (register_value & row.mask) != 0;
  return row.inverted ? !bit : bit;
}

// The register bit that gives a line level, through the table's inversion.
constexpr std::uint8_t RegisterBit(const SignalRow& row, bool line_high) {
  return (line_high != row.inverted) ? row.mask : 0;
}

}  // namespace tevarro::lpt
