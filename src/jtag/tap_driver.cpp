// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/tap_driver.h"

#include "jtag/jtag_signals.h"

namespace tevarro {

bool TapDriver::JtagClock(bool tms, bool tdi, bool sample) {
  const std::uint16_t data = static_cast<std::uint16_t>(port_.base() + lpt::kData);
  bool tdo = false;
  if (sample) tdo = (port_.PortIn(static_cast<std::uint16_t>(port_.base() + lpt::kStatus)) & jtag::kTdo) != 0;
  const std::uint8_t v = static_cast<std::uint8_t>((tms ? jtag::kTms : 0) | (tdi ? jtag::kTdi : 0) |
                                                   (dcu_reset_ ? jtag::kDcuReset : 0));
  // TMS and TDI change while TCK is low; a write that changes nothing is skipped, which keeps long
  // shifts of constant TMS and TDI at two writes per clock.
  if (!last_written_ || *last_written_ != v) {
    port_.PortOut(data, v);
    last_written_ = v;
  }
  const auto half = static_cast<std::uint32_t>(settings_.DuracionTCK);
  port_.DelayCycles(half);
  port_.PortOut(data, static_cast<std::uint8_t>(v | jtag::kTck));
  port_.DelayCycles(half);
  port_.PortOut(data, v);
  return tdo;
}

void TapDriver::SetDcuReset(bool level) {
  dcu_reset_ = level;
  last_written_.reset();
  JtagClock(false, false, false);
  link_mode_ = false;
}

void TapDriver::TapReset() {
  for (int i = 0; i < 5; ++i) JtagClock(true, false, false);
  JtagClock(false, false, false);
  link_mode_ = false;
}

std::uint32_t TapDriver::ShiftIR(int length, std::uint32_t value) {
  for (bool tms : {true, true, false, false}) JtagClock(tms, false, false);
  std::uint32_t out = 0;
  for (int i = 0; i < length; ++i) {
    if (JtagClock(i == length - 1, ((value >> i) & 1u) != 0, true)) out |= 1u << i;
  }
  JtagClock(true, false, false);
  return out;
}

void TapDriver::StartJtag(LogView& log) {
  SetDcuReset(false);
  port_.DelayMs(100);
  SetDcuReset(true);
  log.Append(Key::DcuResetOn);
  port_.DelayMs(100);
  TapReset();
  log.Append(Key::DcuRunTestIdle);
  port_.DelayMs(100);
}

void TapDriver::EndJtag(LogView& log) {
  SetDcuReset(false);
  log.Append(Key::DcuResetOff);
}

std::uint32_t TapDriver::ReadIdcode() {
  TapReset();
  ShiftIR(jtag::kIrLength, jtag::kIrIdcode);
  for (bool tms : {true, false, false}) JtagClock(tms, false, false);
  std::uint32_t code = 0;
  for (int k = 0; k < 32; ++k) {
    if (JtagClock(k == 31, false, true)) code |= 1u << k;
  }
  JtagClock(true, false, false);
  return code;
}

Message CpuTypeLine(std::uint32_t idcode) {
  switch (idcode) {
    case jtag::kIdcodeNone: return Key::BadCpuCode;
    case jtag::kIdcodeSti5510: return Message(Key::CpuType) + "STi5510";
    case jtag::kIdcodeSti5512: return Message(Key::CpuType) + "STi5512";
    default: return Key::UnknownCpuCode;
  }
}

}  // namespace tevarro
