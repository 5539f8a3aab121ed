// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The STi5510/STi5512 as its test port presents it to the simulated decoder: the instruction
// register, the identification codes, the debug link's requests, the DCU's registers and the
// trap routine's command block. The simulator's own statement of them; the program's driver
// keeps its own, and the two meet only on the wire.
#include <cstddef>
#include <cstdint>

namespace tevarro::sim::sti55xx {

// Instruction register: 5 bits, capturing ...01 as IEEE 1149.1 asks.
inline constexpr int kIrLength = 5;
inline constexpr std::uint32_t kIrCapture = 0b00001;
inline constexpr std::uint32_t kInstructionIdcode = 0x02;  // the 32-bit identification register
inline constexpr std::uint32_t kInstructionLink = 0x10;    // the DCU's debug link
// Every other instruction, all ones included, selects the 1-bit bypass register.

inline constexpr std::uint32_t kIdcodeSti5510 = 0x2D4CD041;
inline constexpr std::uint32_t kIdcodeSti5512 = 0x5D406041;

// Debug-link packets, bits in time order, both directions; the line idles at 0 between them.
//   data:        1, 1, eight bits least significant first, 0
//   acknowledge: 1, 0
inline constexpr int kDataPacketBits = 11;
// Requests from the PC; words least significant byte first.
//   read block:  0x01, address                  answered with a length byte and the block
//   write block: n (4..252, multiple of 4), address, n bytes   (write word: n = 4)
// A write is taken only after an acknowledge packet from the PC.
inline constexpr std::uint8_t kRequestReadBlock = 0x01;
inline constexpr int kMaxWriteBlock = 252;
inline constexpr int kBlockLength = 256;  // what a length byte of 0 (or 1 to 3) announces

// DCU registers.
inline constexpr std::uint32_t kDcuStatus = 0x3000;
inline constexpr std::uint32_t kDcuControl = 0x3004;
inline constexpr std::uint32_t kDcuStatusValue = 0x00000004;
inline constexpr std::uint32_t kDcuControlStart = 0x20000000;    // jump through the trap vector
inline constexpr std::uint32_t kDcuControlRunning = 0x00060000;  // the routine there has started

// Exception vectors the trap uses.
inline constexpr std::uint32_t kVectorBase = 0x80000000;
inline constexpr std::uint32_t kVectorSize = 0x100;
inline constexpr std::uint32_t kTrapBlockPointer = 0x80000048;  // holds T, the command block's address
inline constexpr std::uint32_t kTrapVector = 0x8000004C;        // holds the routine's entry

// The trap routine: its size, where its callers stage data (its stack ends there), its commands.
inline constexpr std::size_t kTrapRoutineSize = 696;
inline constexpr std::uint32_t kTrapBufferOffset = 0x500;
inline constexpr std::uint32_t kCommandDone = 0x1;  // set in the command word when it has finished
inline constexpr std::uint32_t kCommandProgram = 0x100;
inline constexpr std::uint32_t kCommandEraseBlock = 0x200;
inline constexpr std::uint32_t kCommandEraseChip = 0x400;
inline constexpr std::uint32_t kCommandEepromRead = 0x800;
inline constexpr std::uint32_t kCommandEepromWrite = 0x1000;
// Command block words, offsets from T.
inline constexpr std::uint32_t kBlockCommand = 0;
inline constexpr std::uint32_t kBlockDestination = 4;  // program: destination; erase block: the block
inline constexpr std::uint32_t kBlockSource = 8;
inline constexpr std::uint32_t kBlockCount = 12;       // program: byte count; EEPROM: the device address
inline constexpr std::uint32_t kBlockChipStart = 16;   // flash commands; EEPROM: the offset
inline constexpr std::uint32_t kBlockEepromCount = 20;
inline constexpr std::uint32_t kBlockEepromBuffer = 24;
inline constexpr std::uint32_t kBlockErasureMode = 28;
// The EEPROM answers at this device address on the decoder's I2C bus.
inline constexpr std::uint32_t kEepromDevice = 0xA0;
// The flash chips' sector-erase confirmation; any other mode leaves the block as it was.
inline constexpr std::uint32_t kSectorEraseMode = 0x30;

}  // namespace tevarro::sim::sti55xx
