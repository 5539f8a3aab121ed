// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/jtag_target.h"

#include "sim/jtag_wiring.h"
#include "sim/sti55xx.h"

namespace tevarro::sim {

namespace {

// An identification code that is neither processor: the STi5510's with another version nibble.
constexpr std::uint32_t kUnknownIdcode = 0x1D4CD041;
constexpr int kSecondIrLength = 4;
constexpr std::uint32_t kSecondIrCapture = 0b0001;
// tdo_unstable: about one status read in eight comes back flipped.
constexpr std::uint32_t kFlipOneIn = 8;

}  // namespace

JtagTarget::JtagTarget(DecoderMemories& memories) : bus_(memories, faults, stats_), link_(bus_, faults, stats_) {
  HoldInReset();
}

void JtagTarget::HoldInReset() {
  state_ = TapState::TestLogicReset;
  ir_ = sti55xx::kInstructionIdcode;
  state2_ = TapState::TestLogicReset;
  link_.Reset();
}

void JtagTarget::OnHostLines(const HostLines& lines) {
  // Only the rising edge of TCK matters: TMS and TDI may change with or before it goes low.
  const bool tck = (lines.data & jtag_wiring::kTck) != 0;
  dcu_line_ = (lines.data & jtag_wiring::kDcuReset) != 0;
  // While the reset line is low the test logic (of both devices of a chain) is held reset and
  // ignores the clock.
  if (!dcu_line_) {
    if (state_ != TapState::TestLogicReset || state2_ != TapState::TestLogicReset) HoldInReset();
  } else if (tck && !tck_) {
    RisingEdge((lines.data & jtag_wiring::kTms) != 0, (lines.data & jtag_wiring::kTdi) != 0);
  } else if (!tck && tck_) {
    // TDO changes on the falling edge, so a sample taken while TCK is still high sees the old bit.
    tdo_ = tdo_next_;
  }
  tck_ = tck;
}

void JtagTarget::DriveStatus(PeripheralLines& lines) {
  if (faults.tdo_stuck_high) {
    lines.select = true;
  } else if (faults.tdo_stuck_low) {
    lines.select = false;
  } else if (faults.processor != JtagProcessor::None) {
    bool tdo = tdo_;
    if (faults.tdo_unstable) {
      noise_ ^= noise_ << 13;
      noise_ ^= noise_ >> 17;
      noise_ ^= noise_ << 5;
      if (noise_ % kFlipOneIn == 0) tdo = !tdo;
    }
    lines.select = tdo;
  }
}

JtagTarget::DataRegister JtagTarget::Selected() const {
  if (ir_ == sti55xx::kInstructionIdcode) return DataRegister::Idcode;
  if (ir_ == sti55xx::kInstructionLink) return DataRegister::Link;
  return DataRegister::Bypass;
}

std::uint32_t JtagTarget::Idcode() const {
  switch (faults.processor) {
    case JtagProcessor::Sti5512: return sti55xx::kIdcodeSti5512;
    case JtagProcessor::Unknown: return kUnknownIdcode;
    default: return sti55xx::kIdcodeSti5510;
  }
}

void JtagTarget::RisingEdge(bool tms, bool tdi) {
  ++stats_.clocks;
  const TapState current = state_;
  // In a shift state the register moves one place: TDI comes in, the bit on TDO goes out.
  const bool processor_out = processor_tdo_;
  bool link_out = false;
  if (current == TapState::ShiftIr) {
    ir_shift_ = (ir_shift_ >> 1) | (tdi ? 1u << (sti55xx::kIrLength - 1) : 0u);
  } else if (current == TapState::ShiftDr) {
    switch (Selected()) {
      case DataRegister::Idcode: dr_shift_ = (dr_shift_ >> 1) | (tdi ? 0x80000000u : 0u); break;
      case DataRegister::Link: link_out = link_.Clock(tdi); break;
      case DataRegister::Bypass: bypass_ = tdi; break;
    }
  }
  state_ = NextTapState(current, tms);
  switch (state_) {
    case TapState::TestLogicReset:
      ir_ = sti55xx::kInstructionIdcode;
      link_.Reset();
      break;
    case TapState::CaptureIr: ir_shift_ = sti55xx::kIrCapture; break;
    case TapState::UpdateIr:
      ir_ = ir_shift_ & ((1u << sti55xx::kIrLength) - 1);
      link_.Reset();
      break;
    case TapState::CaptureDr:
      dr_shift_ = Selected() == DataRegister::Idcode ? Idcode() : 0;
      bypass_ = false;
      break;
    default: break;
  }
  if (state_ == TapState::ShiftIr) {
    processor_tdo_ = (ir_shift_ & 1u) != 0;
  } else if (state_ == TapState::ShiftDr) {
    switch (Selected()) {
      case DataRegister::Idcode: processor_tdo_ = (dr_shift_ & 1u) != 0; break;
      case DataRegister::Link: processor_tdo_ = current == TapState::ShiftDr && link_out; break;
      case DataRegister::Bypass: processor_tdo_ = bypass_; break;
    }
  }
  tdo_next_ = faults.chain_two ? SecondDeviceEdge(tms, processor_out) : processor_tdo_;
}

bool JtagTarget::SecondDeviceEdge(bool tms, bool from_processor) {
  const TapState current = state2_;
  if (current == TapState::ShiftIr) {
    ir2_ = (ir2_ >> 1) | (from_processor ? 1u << (kSecondIrLength - 1) : 0u);
  } else if (current == TapState::ShiftDr) {
    bypass2_ = from_processor;
  }
  state2_ = NextTapState(current, tms);
  if (state2_ == TapState::CaptureIr) ir2_ = kSecondIrCapture;
  if (state2_ == TapState::CaptureDr) bypass2_ = false;
  if (state2_ == TapState::ShiftIr) return (ir2_ & 1u) != 0;
  if (state2_ == TapState::ShiftDr) return bypass2_;
  return tdo_next_;
}

}  // namespace tevarro::sim
