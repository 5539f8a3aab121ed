// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memories of the simulated decoder. Each part of the simulator (service monitor, boot
// loader, JTAG target) works on the same instance, so a write by one is seen by the others.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tevarro {
class Message;
}  // namespace tevarro

namespace tevarro::sim {

struct DecoderMemories {
  std::array<std::uint8_t, 2048> eeprom{};
  std::vector<std::uint8_t> flash1;  // the chip with the decoder's software
  std::vector<std::uint8_t> flash2;  // the chip with the channel list (a flash table image)
  std::vector<std::uint8_t> ram;     // target RAM, holding a RAM channel table
  std::vector<std::uint8_t> frame;   // the frame buffer, in the decoder's block layout
};

// Built-in demonstration contents: a plausible decoder. Each memory's contents are produced by
// the function of the subsystem that knows its format.
DecoderMemories DemoMemories();
// Each fills one memory with its demonstration contents.
void FillDemoEeprom(DecoderMemories& m);
void FillDemoTables(DecoderMemories& m);
void FillDemoFrame(DecoderMemories& m);
// Flash 1: a firmware image with its checksum block.
void FillDemoFirmware(DecoderMemories& m);

// --sim-state: memories saved as files in dir (eeprom.bin, flash1.bin, flash2.bin, ram.bin,
// frame.bin); a file that is missing keeps the demonstration contents.
bool LoadMemories(const std::string& dir, DecoderMemories& m, Message& error);
bool SaveMemories(const std::string& dir, const DecoderMemories& m, Message& error);

}  // namespace tevarro::sim
