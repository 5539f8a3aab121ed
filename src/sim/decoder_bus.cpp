// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/decoder_bus.h"

#include <algorithm>

#include "sim/sti55xx.h"

namespace tevarro::sim {

namespace {

// Where the vector pointed before the program installed its trap: into the firmware.
constexpr std::uint32_t kPreviousVector = 0x7FE00100;

bool Within(std::uint32_t address, std::uint32_t base, std::size_t size) {
  return address >= base && address - base < size;
}

}  // namespace

DecoderBus::DecoderBus(DecoderMemories& memories, JtagTargetFaults& faults, JtagTargetStats& stats)
    : memories_(memories),
      faults_(faults),
      stats_(stats),
      flash1_(memories.flash1, Am29lv160dtLayout()),
      flash2_(memories.flash2, Am29lv400bbLayout()),
      trap_(*this, faults, stats) {
  auto put = [this](std::uint32_t address, std::uint32_t v) {
    for (std::uint32_t i = 0; i < 4; ++i)
      vectors_[(address - sti55xx::kVectorBase) + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(sti55xx::kTrapBlockPointer, kSimCommandBlock);
  put(sti55xx::kTrapVector, kPreviousVector);
}

std::uint8_t* DecoderBus::RamByte(std::uint32_t address) {
  if (Within(address, kSimRamBase, memories_.ram.size())) return &memories_.ram[address - kSimRamBase];
  if (Within(address, kSimRamAlias, memories_.ram.size())) {
    if (Within(address, kSimFrameBase, memories_.frame.size())) return &memories_.frame[address - kSimFrameBase];
    return &memories_.ram[address - kSimRamAlias];
  }
  return nullptr;
}

bool DecoderBus::InFlash(std::uint32_t address) const {
  return Within(address, kSimFlash1Base, flash1_.size()) || Within(address, kSimFlash2Base, flash2_.size());
}

FlashChip* DecoderBus::ChipAt(std::uint32_t start) {
  if (start == kSimFlash1Base) return &flash1_;
  if (start == kSimFlash2Base) return &flash2_;
  return nullptr;
}

std::uint8_t DecoderBus::ReadByte(std::uint32_t address) {
  if (std::uint8_t* p = RamByte(address)) return *p;
  if (Within(address, kSimFlash1Base, flash1_.size())) return flash1_.Read(address - kSimFlash1Base);
  if (Within(address, kSimFlash2Base, flash2_.size())) return flash2_.Read(address - kSimFlash2Base);
  if (Within(address, sti55xx::kVectorBase, vectors_.size())) return vectors_[address - sti55xx::kVectorBase];
  if (Within(address, sti55xx::kDcuStatus, 8)) {
    const std::uint32_t word = address < sti55xx::kDcuControl ? sti55xx::kDcuStatusValue : control_;
    return static_cast<std::uint8_t>(word >> (8 * (address & 3)));
  }
  return 0;
}

std::uint32_t DecoderBus::Word(std::uint32_t address) {
  std::uint32_t v = 0;
  for (std::uint32_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(ReadByte(address + i)) << (8 * i);
  return v;
}

void DecoderBus::PutRamWord(std::uint32_t address, std::uint32_t value) {
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (std::uint8_t* p = RamByte(address + i)) *p = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

std::optional<std::vector<std::uint8_t>> DecoderBus::ReadBlock(std::uint32_t address) {
  if (faults_.dcu_no_answer) return std::nullopt;
  if (!trap_.OnRead(address)) return std::nullopt;
  if (address == sti55xx::kDcuControl && start_reads_left_ > 0) {
    // The DCU needs a moment to jump into the routine; until then the start is still pending.
    ++stats_.dcu_control_reads;
    if (--start_reads_left_ == 0) control_ = sti55xx::kDcuControlRunning;
  }
  int n = sti55xx::kBlockLength;
  std::uint8_t length_byte = faults_.full_block_length_byte;
  if (faults_.short_block_length != 0 && (++read_requests_ % 2) == 1) {
    n = std::clamp(faults_.short_block_length & 0xFC, 4, sti55xx::kMaxWriteBlock);
    length_byte = static_cast<std::uint8_t>(n);
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n) + 1);
  out[0] = length_byte;
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i) + 1] = ReadByte(address + static_cast<std::uint32_t>(i));
  if (InFlash(address) && faults_.bit_flips_on_read > 0) {
    --faults_.bit_flips_on_read;
    // A bit that flips on the way is seldom the same one twice: each flipped read of a block
    // flips another bit of the same byte, so two flipped reads of it never agree.
    const int k = flipped_reads_[address]++ % 8;
    out[static_cast<std::size_t>(n / 2)] ^= static_cast<std::uint8_t>((0x10u << k | 0x10u >> (8 - k)) & 0xFF);
  }
  return out;
}

void DecoderBus::Write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  bool control_written = false;
  std::uint32_t control = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint32_t a = address + static_cast<std::uint32_t>(i);
    if (std::uint8_t* p = RamByte(a)) {
      *p = bytes[i];
    } else if (Within(a, sti55xx::kVectorBase, vectors_.size())) {
      vectors_[a - sti55xx::kVectorBase] = bytes[i];
    } else if (Within(a, sti55xx::kDcuControl, 4)) {
      control |= static_cast<std::uint32_t>(bytes[i]) << (8 * (a & 3));
      control_written = true;
    }
    // Flash does not take plain writes: only the trap's program command changes it.
  }
  if (control_written) WriteControl(control);
  trap_.OnWrite(address, bytes.size());
}

void DecoderBus::WriteControl(std::uint32_t value) {
  control_ = value;
  start_reads_left_ = 0;
  if (value != sti55xx::kDcuControlStart) return;
  // The DCU jumps through the vector; the routine it finds there must be the placeholder, or the
  // start stays pending for good.
  if (trap_.Start(Word(sti55xx::kTrapVector))) {
    ++stats_.trap_loads;
    start_reads_left_ = std::max(1, faults_.dcu_start_reads);
  }
}

}  // namespace tevarro::sim
