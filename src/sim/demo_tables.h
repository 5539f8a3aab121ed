// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated decoder's channel list: a flash table image in flash chip 2 and a RAM channel
// table in target RAM. Written here byte by byte, independently of the tuning code that reads
// them, so that the same images serve as test fixtures.
#include <cstdint>
#include <vector>

namespace tevarro::sim {

// Flash chip 2 as the demonstration holds it: 512 KiB, erased (FF) except for the two tables.
inline constexpr std::size_t kDemoFlash2Size = 0x80000;
inline constexpr std::uint32_t kDemoChannelTableAt = 0x30000;     // "TCS", at a section base
inline constexpr std::uint32_t kDemoTransponderTableAt = 0x41230;  // "TPT", inside its section

// Target RAM: 2 MiB from 0x40000000, the RAM channel table at the JTAG page's preset address.
inline constexpr std::uint32_t kDemoRamBase = 0x40000000;
inline constexpr std::size_t kDemoRamSize = 0x200000;
inline constexpr std::uint32_t kDemoRamTableAddress = 0x401289A0;

// How many channels and transponders the demonstration list uses.
inline constexpr int kDemoChannelCount = 48;
inline constexpr int kDemoTransponderCount = 6;

std::vector<std::uint8_t> DemoFlashTableImage();
// The RAM table alone (as a JTAG read of 0x7600 bytes from the preset address returns it).
std::vector<std::uint8_t> DemoRamTableImage();

}  // namespace tevarro::sim
