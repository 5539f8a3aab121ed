// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the JTAG cable wires the processor's test port to the parallel port. The driver and the
// simulated target both read this table, so the wiring is stated once.
#include <array>
#include <cstdint>
#include <string_view>

#include "parallel/port_registers.h"

namespace tevarro::jtag {

// Data-register bits driven by the PC. The other data bits are always written as 0.
inline constexpr std::uint8_t kTms = 0x01;
inline constexpr std::uint8_t kTck = 0x02;
inline constexpr std::uint8_t kTdi = 0x04;
inline constexpr std::uint8_t kDcuReset = 0x08;
// The target's TDO arrives on Select; a 1 in the status register is a 1 on TDO (no inversion).
inline constexpr std::uint8_t kTdo = lpt::status::kSelect;

struct SignalRow {
  std::string_view name;
  std::uint16_t reg;  // register offset from the port base
  std::uint8_t mask;
  int pin;  // DB-25
  bool to_target;
};
inline constexpr std::array<SignalRow, 5> kSignals = {{
    {"TMS", lpt::kData, kTms, 2, true},
    {"TCK", lpt::kData, kTck, 3, true},
    {"TDI", lpt::kData, kTdi, 4, true},
    {"DCU reset", lpt::kData, kDcuReset, 5, true},
    {"TDO", lpt::kStatus, kTdo, 13, false},
}};

// Instruction register: 5 bits.
inline constexpr int kIrLength = 5;
inline constexpr std::uint32_t kIrIdcode = 0x02;
inline constexpr std::uint32_t kIrDebugLink = 0x10;

inline constexpr std::uint32_t kIdcodeSti5510 = 0x2D4CD041;
inline constexpr std::uint32_t kIdcodeSti5512 = 0x5D406041;
inline constexpr std::uint32_t kIdcodeNone = 0xFFFFFFFF;  // TDO floating or stuck high

// Debug-link requests and the target addresses the driver uses.
inline constexpr std::uint8_t kRequestReadBlock = 0x01;
inline constexpr std::uint8_t kRequestWriteWord = 0x04;
inline constexpr std::uint32_t kDcuStatus = 0x3000;
inline constexpr std::uint32_t kDcuControl = 0x3004;
inline constexpr std::uint32_t kDcuControlStart = 0x20000000;
inline constexpr std::uint32_t kDcuControlTrapRunning = 0x00060000;
inline constexpr std::uint32_t kTrapBlockPointer = 0x80000048;
inline constexpr std::uint32_t kTrapVector = 0x8000004C;

// The trap routine: its size, where its data are staged, its commands.
inline constexpr std::size_t kTrapSize = 696;
inline constexpr std::uint32_t kTrapBufferOffset = 0x500;
inline constexpr std::uint32_t kTrapProgram = 0x100;
inline constexpr std::uint32_t kTrapEraseBlock = 0x200;
inline constexpr std::uint32_t kTrapEraseChip = 0x400;
inline constexpr std::uint32_t kTrapEepromRead = 0x800;
inline constexpr std::uint32_t kTrapEepromWrite = 0x1000;
inline constexpr std::uint32_t kTrapEepromConstant = 0xA0;

}  // namespace tevarro::jtag
