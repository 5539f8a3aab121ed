// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/trap_routine.h"

#include <algorithm>

#include "jtag/trap_image.h"
#include "sim/decoder_bus.h"
#include "sim/sti55xx.h"

namespace tevarro::sim {

namespace {

using namespace sti55xx;

// How many status polls each command takes on a healthy decoder: a flash chip needs a while to
// erase a sector, longer for the whole chip; the EEPROM's page writes take a few as well.
int PollsFor(std::uint32_t command) {
  switch (command) {
    case kCommandProgram: return 3;
    case kCommandEraseBlock: return 4;
    case kCommandEraseChip: return 6;
    case kCommandEepromRead: return 2;
    case kCommandEepromWrite: return 5;
    default: return 1;
  }
}

bool Known(std::uint32_t command) {
  return command == kCommandProgram || command == kCommandEraseBlock || command == kCommandEraseChip ||
         command == kCommandEepromRead || command == kCommandEepromWrite;
}

// What the routine leaves in the RAM it calls its own while it works (return addresses, saved
// registers): the stack between its code and the buffer its callers stage data in.
constexpr std::uint8_t kStackFill = 0xA5;

}  // namespace

std::vector<std::uint8_t> SimulatedTrapImage() {
  std::vector<std::uint8_t> image(kTrapRoutineSize);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 37 + 11);
  std::copy(kSimulatedTrapMarker.begin(), kSimulatedTrapMarker.end(), image.begin());
  return image;
}

bool TrapRoutine::Intact() {
  const auto image = SimulatedTrapImage();
  for (std::size_t i = 0; i < image.size(); ++i) {
    const std::uint32_t a = entry_ + static_cast<std::uint32_t>(i);
    if (bus_.RamByte(a) == nullptr || bus_.ReadByte(a) != image[i]) return false;
  }
  return true;
}

bool TrapRoutine::Start(std::uint32_t entry) {
  entry_ = entry;
  running_ = Intact();
  command_ = 0;
  if (running_) block_ = bus_.Word(kTrapBlockPointer);
  return running_;
}

void TrapRoutine::OnWrite(std::uint32_t address, std::size_t count) {
  if (!running_ || command_ != 0) return;  // a busy routine does not look at its block
  // Only a write that reaches the command word wakes the routine.
  const std::uint64_t begin = address;
  const std::uint64_t end = begin + count;
  if (!(begin < std::uint64_t{block_} + 4 && block_ < end)) return;
  const std::uint32_t command = bus_.Word(block_ + kBlockCommand);
  if (command == 0 || (command & kCommandDone) != 0) return;
  Take(command);
}

void TrapRoutine::Take(std::uint32_t command) {
  ++stats_.trap_commands;
  // The routine must still be where the vector points (a RAM write may have overwritten it).
  if (!Intact() || !Known(command) || faults_.trap_never_completes) return;
  if (command == kCommandEraseBlock && faults_.failing_erases > 0) {
    --faults_.failing_erases;
    return;
  }
  for (std::uint32_t i = 0; i < words_.size(); ++i) words_[i] = bus_.Word(block_ + 4 * i);
  // Its handler's frames go onto the stack, which ends where the callers' buffer begins.
  for (std::uint32_t a = entry_ + kTrapRoutineSize; a < entry_ + kTrapBufferOffset; ++a) {
    if (std::uint8_t* p = bus_.RamByte(a)) *p = kStackFill;
  }
  command_ = command;
  polls_left_ = faults_.trap_polls > 0 ? faults_.trap_polls : PollsFor(command);
}

bool TrapRoutine::OnRead(std::uint32_t address) {
  if (command_ == 0 || address != block_ + kBlockCommand) return true;
  ++stats_.trap_polls;
  // The routine keeps the DCU's attention while it works: the read is never answered.
  if (faults_.trap_poll_no_answer) return false;
  if (--polls_left_ <= 0) Finish();
  return true;
}

void TrapRoutine::Finish() {
  const std::uint32_t command = command_;
  command_ = 0;
  auto word = [this](std::uint32_t offset) { return words_[offset / 4]; };
  switch (command) {
    case kCommandProgram: {
      FlashChip* chip = bus_.ChipAt(word(kBlockChipStart));
      const std::uint32_t destination = word(kBlockDestination);
      if (chip == nullptr || destination < word(kBlockChipStart) || destination - word(kBlockChipStart) >= chip->size())
        return;
      // Whatever the count says, nothing is programmed past the chip's end.
      std::vector<std::uint8_t> data(std::min(word(kBlockCount), chip->size() - (destination - word(kBlockChipStart))));
      for (std::uint32_t i = 0; i < data.size(); ++i) data[i] = bus_.ReadByte(word(kBlockSource) + i);
      chip->Program(destination - word(kBlockChipStart), data);
      break;
    }
    case kCommandEraseBlock: {
      FlashChip* chip = bus_.ChipAt(word(kBlockChipStart));
      const std::uint32_t block = word(kBlockDestination);
      if (chip == nullptr || block < word(kBlockChipStart) || chip->BlockOf(block - word(kBlockChipStart)) < 0) return;
      // The chip takes the sector erase only with its own confirmation byte; with any other it
      // goes back to reading, and the routine cannot tell.
      if ((word(kBlockErasureMode) & 0xFF) == kSectorEraseMode) chip->EraseBlockAt(block - word(kBlockChipStart));
      ++stats_.block_erases;
      break;
    }
    case kCommandEraseChip: {
      FlashChip* chip = bus_.ChipAt(word(kBlockChipStart));
      if (chip == nullptr) return;
      chip->EraseChip();
      break;
    }
    case kCommandEepromRead:
    case kCommandEepromWrite: {
      // Nothing answers on the I2C bus at another device address: the routine gives up.
      if (word(kBlockCount) != kEepromDevice) return;
      auto& eeprom = bus_.eeprom();
      const std::uint32_t offset = word(kBlockChipStart);
      for (std::uint32_t i = 0; i < word(kBlockEepromCount) && offset + i < eeprom.size(); ++i) {
        std::uint8_t* p = bus_.RamByte(word(kBlockEepromBuffer) + i);
        if (p == nullptr) break;
        if (command == kCommandEepromRead) {
          *p = eeprom[offset + i];
        } else {
          eeprom[offset + i] = *p;
        }
      }
      break;
    }
    default: return;
  }
  // A command written while the routine was busy waited in the block; it is taken now.
  const std::uint32_t waiting = bus_.Word(block_ + kBlockCommand);
  if (waiting == command) {
    bus_.PutRamWord(block_ + kBlockCommand, command | kCommandDone);
  } else if (waiting != 0 && (waiting & kCommandDone) == 0) {
    Take(waiting);
  }
}

}  // namespace tevarro::sim
