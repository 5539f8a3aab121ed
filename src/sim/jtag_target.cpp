// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/jtag_target.h"

#include <algorithm>
#include <array>

#include "jtag/jtag_signals.h"
#include "jtag/trap_image.h"

namespace tevarro::sim {

namespace {

// An identification code that is neither processor: the STi5510's with another version nibble.
constexpr std::uint32_t kUnknownIdcode = 0x1D4CD041;
constexpr std::uint32_t kDcuStatusValue = 0x00000004;
constexpr std::uint32_t kPreviousVector = 0x7FE00100;
constexpr std::uint8_t kDrainFiller = 0x5A;
// A request's bytes follow each other closely; this many idle clocks in the middle of one means
// the PC gave it up, and the parser starts again.
constexpr int kRequestIdleLimit = 40;

}  // namespace

std::vector<std::uint8_t> SimulatedTrapImage() {
  std::vector<std::uint8_t> image(jtag::kTrapSize);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 37 + 11);
  std::copy(kSimulatedTrapMarker.begin(), kSimulatedTrapMarker.end(), image.begin());
  return image;
}

JtagTarget::JtagTarget(DecoderMemories& memories)
    : memories_(memories),
      flash1_(memories.flash1, Am29lv160dtLayout()),
      flash2_(memories.flash2, Am29lv400bbLayout()) {
  auto put = [this](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) vectors_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(jtag::kTrapBlockPointer & 0xFF, kSimCommandBlock);
  put(jtag::kTrapVector & 0xFF, kPreviousVector);
}

void JtagTarget::OnHostLines(const HostLines& lines) {
  const bool tck = (lines.data & jtag::kTck) != 0;
  dcu_line_ = (lines.data & jtag::kDcuReset) != 0;
  // With the reset line low the test logic is held reset and ignores the clock.
  if (!dcu_line_) {
    if (state_ != Tap::TestLogicReset) {
      state_ = Tap::TestLogicReset;
      ir_ = jtag::kIrIdcode;
      ResetLink();
    }
  } else if (tck && !tck_) {
    RisingEdge((lines.data & jtag::kTms) != 0, (lines.data & jtag::kTdi) != 0);
  }
  tck_ = tck;
}

void JtagTarget::DriveStatus(PeripheralLines& lines) {
  if (faults.tdo_stuck_high) {
    lines.select = true;
  } else if (faults.tdo_stuck_low) {
    lines.select = false;
  } else if (faults.processor != JtagProcessor::None) {
    lines.select = tdo_;
  }
}

void JtagTarget::RisingEdge(bool tms, bool tdi) {
  // Next state for TMS 0 and TMS 1, in the order of Tap.
  static constexpr std::array<std::array<Tap, 2>, 16> kNext = {{
      {Tap::RunTestIdle, Tap::TestLogicReset},  // TestLogicReset
      {Tap::RunTestIdle, Tap::SelectDrScan},    // RunTestIdle
      {Tap::CaptureDr, Tap::SelectIrScan},      // SelectDrScan
      {Tap::ShiftDr, Tap::Exit1Dr},             // CaptureDr
      {Tap::ShiftDr, Tap::Exit1Dr},             // ShiftDr
      {Tap::PauseDr, Tap::UpdateDr},            // Exit1Dr
      {Tap::PauseDr, Tap::Exit2Dr},             // PauseDr
      {Tap::ShiftDr, Tap::UpdateDr},            // Exit2Dr
      {Tap::RunTestIdle, Tap::SelectDrScan},    // UpdateDr
      {Tap::CaptureIr, Tap::TestLogicReset},    // SelectIrScan
      {Tap::ShiftIr, Tap::Exit1Ir},             // CaptureIr
      {Tap::ShiftIr, Tap::Exit1Ir},             // ShiftIr
      {Tap::PauseIr, Tap::UpdateIr},            // Exit1Ir
      {Tap::PauseIr, Tap::Exit2Ir},             // PauseIr
      {Tap::ShiftIr, Tap::UpdateIr},            // Exit2Ir
      {Tap::RunTestIdle, Tap::SelectDrScan},    // UpdateIr
  }};
  ++stats_.clocks;
  const Tap current = state_;
  bool link_out = false;
  if (current == Tap::ShiftIr) {
    ir_shift_ = (ir_shift_ >> 1) | (tdi ? 1u << (jtag::kIrLength - 1) : 0u);
  } else if (current == Tap::ShiftDr) {
    if (ir_ == jtag::kIrIdcode) {
      dr_shift_ = (dr_shift_ >> 1) | (tdi ? 0x80000000u : 0u);
    } else if (ir_ == jtag::kIrDebugLink) {
      link_out = LinkStep(tdi);
    } else {
      dr_shift_ = tdi ? 1u : 0u;  // bypass
    }
  }
  const Tap next = kNext[static_cast<std::size_t>(current)][tms ? 1 : 0];
  state_ = next;
  switch (next) {
    case Tap::TestLogicReset:
      ir_ = jtag::kIrIdcode;
      ResetLink();
      break;
    case Tap::CaptureIr: ir_shift_ = 0x01; break;
    case Tap::UpdateIr: ir_ = ir_shift_ & ((1u << jtag::kIrLength) - 1); break;
    case Tap::CaptureDr:
      if (ir_ == jtag::kIrIdcode) {
        dr_shift_ = faults.processor == JtagProcessor::Sti5512   ? jtag::kIdcodeSti5512
                    : faults.processor == JtagProcessor::Unknown ? kUnknownIdcode
                                                                 : jtag::kIdcodeSti5510;
      } else {
        dr_shift_ = 0;
      }
      break;
    default: break;
  }
  if (next == Tap::ShiftIr) {
    tdo_ = (ir_shift_ & 1u) != 0;
  } else if (next == Tap::ShiftDr) {
    tdo_ = ir_ == jtag::kIrDebugLink ? (current == Tap::ShiftDr && link_out) : (dr_shift_ & 1u) != 0;
  }
}

void JtagTarget::ResetLink() {
  rx_phase_ = 0;
  idle_clocks_ = 0;
  ack_phase_ = 0;
  tx_bytes_.clear();
  tx_index_ = 0;
  tx_bit_ = 0;
  tx_leading_zeros_ = 0;
  request_.clear();
  request_length_ = 0;
}

bool JtagTarget::LinkStep(bool tdi) {
  switch (rx_phase_) {
    case 0:
      if (tdi) {
        rx_phase_ = 1;
        idle_clocks_ = 0;
      } else if (++idle_clocks_ > kRequestIdleLimit && !request_.empty()) {
        request_.clear();
        request_length_ = 0;
      }
      break;
    case 1:
      if (tdi) {  // 1, 1: a data packet
        rx_phase_ = 2;
        rx_byte_ = 0;
        rx_dropped_ = faults.dropped_acknowledges > 0;
        if (rx_dropped_) {
          --faults.dropped_acknowledges;
        } else {
          ack_phase_ = 1;
        }
      } else {  // 1, 0: the PC's acknowledge
        rx_phase_ = 0;
      }
      break;
    case 10:  // the stop bit
      rx_phase_ = 0;
      if (!rx_dropped_) {
        ++stats_.link_bytes_in;
        OnHostByte(rx_byte_);
      }
      break;
    default:
      if (tdi) rx_byte_ = static_cast<std::uint8_t>(rx_byte_ | (1u << (rx_phase_ - 2)));
      ++rx_phase_;
      break;
  }
  return NextOutputBit();
}

bool JtagTarget::NextOutputBit() {
  if (ack_phase_ > 0) {
    const bool bit = ack_phase_ == 2;  // 0, then the acknowledge 1, 0
    ack_phase_ = ack_phase_ == 3 ? 0 : ack_phase_ + 1;
    return bit;
  }
  if (tx_leading_zeros_ > 0) {
    --tx_leading_zeros_;
    return false;
  }
  if (tx_index_ >= tx_bytes_.size() && faults.sending_at_drain) {
    tx_bytes_.assign(1, kDrainFiller);
    tx_index_ = 0;
    tx_bit_ = 0;
  }
  if (tx_index_ >= tx_bytes_.size()) return false;
  bool bit = false;
  if (tx_bit_ < 2) {
    bit = true;
  } else if (tx_bit_ < 10) {
    bit = ((tx_bytes_[tx_index_] >> (tx_bit_ - 2)) & 1u) != 0;
  }
  if (++tx_bit_ == 11) {
    tx_bit_ = 0;
    ++tx_index_;
    ++stats_.link_bytes_out;
  }
  return bit;
}

void JtagTarget::QueueResponse(const std::vector<std::uint8_t>& bytes) {
  tx_bytes_ = bytes;
  tx_index_ = 0;
  tx_bit_ = 0;
  tx_leading_zeros_ = 1;
}

void JtagTarget::OnHostByte(std::uint8_t byte) {
  if (request_.empty()) {
    if (byte == jtag::kRequestReadBlock) {
      request_length_ = 5;
    } else if (byte != 0 && (byte & 3u) == 0) {
      request_length_ = 5 + std::size_t{byte};  // a write of byte bytes (4: the write word)
    } else {
      return;
    }
  }
  request_.push_back(byte);
  if (request_.size() < request_length_) return;
  const std::uint32_t address = static_cast<std::uint32_t>(request_[1]) | static_cast<std::uint32_t>(request_[2]) << 8 |
                                static_cast<std::uint32_t>(request_[3]) << 16 |
                                static_cast<std::uint32_t>(request_[4]) << 24;
  if (request_[0] == jtag::kRequestReadBlock) {
    int n = 256;
    std::uint8_t length_byte = faults.full_block_length_byte;
    if (faults.short_block_length != 0 && (++read_requests_ % 2) == 1) {
      n = std::clamp(faults.short_block_length & 0xFC, 4, 252);
      length_byte = static_cast<std::uint8_t>(n);
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n) + 1);
    out[0] = length_byte;
    for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i) + 1] = ReadByte(address + static_cast<std::uint32_t>(i));
    const bool from_flash = (address >= kSimFlash1Base && address - kSimFlash1Base < flash1_.size()) ||
                            (address >= kSimFlash2Base && address - kSimFlash2Base < flash2_.size());
    if (from_flash && faults.bit_flips_on_read > 0) {
      --faults.bit_flips_on_read;
      out[static_cast<std::size_t>(n / 2)] ^= 0x10;
    }
    QueueResponse(out);
  } else {
    Write(address, std::vector<std::uint8_t>(request_.begin() + 5, request_.end()));
  }
  request_.clear();
  request_length_ = 0;
}

std::uint8_t* JtagTarget::RamByte(std::uint32_t address) {
  std::uint32_t offset = 0;
  if (address >= kSimRamBase && address - kSimRamBase < memories_.ram.size()) {
    offset = address - kSimRamBase;
  } else if (address >= kSimRamAlias && address - kSimRamAlias < memories_.ram.size()) {
    if (address >= kSimFrameBase && address - kSimFrameBase < memories_.frame.size()) {
      return &memories_.frame[address - kSimFrameBase];
    }
    offset = address - kSimRamAlias;
  } else {
    return nullptr;
  }
  return &memories_.ram[offset];
}

std::uint8_t JtagTarget::ReadByte(std::uint32_t address) {
  if (std::uint8_t* p = RamByte(address)) return *p;
  if (address >= kSimFlash1Base && address - kSimFlash1Base < flash1_.size()) return flash1_.Read(address - kSimFlash1Base);
  if (address >= kSimFlash2Base && address - kSimFlash2Base < flash2_.size()) return flash2_.Read(address - kSimFlash2Base);
  if ((address & ~0xFFu) == 0x80000000u) return vectors_[address & 0xFF];
  if (address >= jtag::kDcuStatus && address < jtag::kDcuStatus + 8) {
    const std::uint32_t word = address < jtag::kDcuControl ? kDcuStatusValue : dcu_control_;
    return static_cast<std::uint8_t>(word >> (8 * (address & 3)));
  }
  return 0;
}

std::uint32_t JtagTarget::Word(std::uint32_t address) {
  std::uint32_t v = 0;
  for (std::uint32_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(ReadByte(address + i)) << (8 * i);
  return v;
}

void JtagTarget::Write(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  bool control_written = false;
  std::uint32_t control = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint32_t a = address + static_cast<std::uint32_t>(i);
    if (std::uint8_t* p = RamByte(a)) {
      *p = bytes[i];
    } else if ((a & ~0xFFu) == 0x80000000u) {
      vectors_[a & 0xFF] = bytes[i];
    } else if (a >= jtag::kDcuControl && a < jtag::kDcuControl + 4) {
      control |= static_cast<std::uint32_t>(bytes[i]) << (8 * (a & 3));
      control_written = true;
    }
    // Flash does not take plain writes: only the trap's program command changes it.
  }
  if (control_written) {
    dcu_control_ = control;
    if (control == jtag::kDcuControlStart) {
      // The DCU jumps through the vector; the routine it finds there must be the placeholder.
      const std::uint32_t entry = Word(jtag::kTrapVector);
      const auto image = SimulatedTrapImage();
      bool valid = true;
      for (std::size_t i = 0; i < image.size() && valid; ++i) {
        valid = ReadByte(entry + static_cast<std::uint32_t>(i)) == image[i] && RamByte(entry + static_cast<std::uint32_t>(i));
      }
      if (valid) {
        trap_running_ = true;
        dcu_control_ = jtag::kDcuControlTrapRunning;
        ++stats_.trap_loads;
      }
    }
  }
  const std::uint32_t t = Word(jtag::kTrapBlockPointer);
  if (trap_running_ && address <= t && t < address + bytes.size()) RunTrapCommand();
}

void JtagTarget::RunTrapCommand() {
  const std::uint32_t t = Word(jtag::kTrapBlockPointer);
  const std::uint32_t command = Word(t);
  if (command == 0 || (command & 1u) != 0) return;
  ++stats_.trap_commands;
  // The routine must still be where the vector points (a RAM write may have overwritten it).
  const std::uint32_t entry = Word(jtag::kTrapVector);
  const auto image = SimulatedTrapImage();
  for (std::size_t i = 0; i < image.size(); ++i) {
    if (ReadByte(entry + static_cast<std::uint32_t>(i)) != image[i]) return;
  }
  if (faults.trap_never_completes) return;
  auto chip_at = [this](std::uint32_t start) -> FlashChip* {
    if (start == kSimFlash1Base) return &flash1_;
    if (start == kSimFlash2Base) return &flash2_;
    return nullptr;
  };
  const std::uint32_t chip_start = Word(t + 16);
  switch (command) {
    case jtag::kTrapProgram: {
      FlashChip* chip = chip_at(chip_start);
      if (chip == nullptr) return;
      const std::uint32_t destination = Word(t + 4);
      const std::uint32_t source = Word(t + 8);
      const std::uint32_t count = Word(t + 12);
      std::vector<std::uint8_t> data(count);
      for (std::uint32_t i = 0; i < count; ++i) data[i] = ReadByte(source + i);
      chip->Program(destination - chip_start, data);
      break;
    }
    case jtag::kTrapEraseBlock: {
      FlashChip* chip = chip_at(chip_start);
      if (chip == nullptr) return;
      if (faults.failing_erases > 0) {
        --faults.failing_erases;
        return;
      }
      if (!chip->EraseBlockAt(Word(t + 4) - chip_start)) return;
      break;
    }
    case jtag::kTrapEraseChip: {
      FlashChip* chip = chip_at(chip_start);
      if (chip == nullptr) return;
      chip->EraseChip();
      break;
    }
    case jtag::kTrapEepromRead:
    case jtag::kTrapEepromWrite: {
      const std::uint32_t offset = Word(t + 16);
      const std::uint32_t count = Word(t + 20);
      const std::uint32_t staged = Word(t + 24);
      for (std::uint32_t i = 0; i < count && offset + i < memories_.eeprom.size(); ++i) {
        std::uint8_t* p = RamByte(staged + i);
        if (p == nullptr) break;
        if (command == jtag::kTrapEepromRead) {
          *p = memories_.eeprom[offset + i];
        } else {
          memories_.eeprom[offset + i] = *p;
        }
      }
      break;
    }
    default: return;
  }
  const std::uint32_t done = command | 1u;
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (std::uint8_t* p = RamByte(t + i)) *p = static_cast<std::uint8_t>(done >> (8 * i));
  }
}

}  // namespace tevarro::sim
