// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/tap_driver.h"

#include "jtag/jtag_signals.h"

namespace tevarro {

bool TapDriver::JtagClock(bool tms, bool tdi, bool sample) {
  const std::uint16_t data = static_cast<std::uint16_t>(port_.base() + lpt::kData);
  const std::uint8_t v = static_cast<std::uint8_t>((tms ? jtag::kTms : 0) | (tdi ? jtag::kTdi : 0) |
                                                   (dcu_reset_ ? jtag::kDcuReset : 0));
  // One write per edge: the write that brings TCK down also carries this clock's TMS and TDI,
  // instead of a TCK-low write with the old lines followed by a set-up write with the new ones.
  // The target takes TMS and TDI only on the rising edge and both are settled a half period
  // before it, so it sees the same levels at every rising edge. Skipped when TCK is already low
  // with these lines (the first clock after ParkClock with nothing changed).
  if (!last_written_ || *last_written_ != v) port_.PortOut(data, v);
  const auto half = static_cast<std::uint32_t>(settings_.DuracionTCK);
  port_.DelayCycles(half);
  // TDO is read with TCK low, just before the rising edge. The write above is the falling edge a
  // separate TCK-low write used to make at the end of the previous clock; the target moves TDO on
  // that edge, so the read finds the same bit the earlier read at the start of the clock found.
  bool tdo = false;
  if (sample) tdo = (port_.PortIn(static_cast<std::uint16_t>(port_.base() + lpt::kStatus)) & jtag::kTdo) != 0;
  const auto high = static_cast<std::uint8_t>(v | jtag::kTck);
  port_.PortOut(data, high);
  last_written_ = high;
  // TCK stays high until the next clock lowers it (with its own TMS/TDI), or ParkClock at the end
  // of a sequence, instead of a TCK-low write of its own here. The target acts on rising edges and
  // a TCK held high only lengthens the high half, so it sees the same clocks.
  port_.DelayCycles(half);
  return tdo;
}

void TapDriver::ParkClock() {
  if (!last_written_ || (*last_written_ & jtag::kTck) == 0) return;
  const auto low = static_cast<std::uint8_t>(*last_written_ & ~jtag::kTck);
  port_.PortOut(static_cast<std::uint16_t>(port_.base() + lpt::kData), low);
  last_written_ = low;
}

void TapDriver::SetDcuReset(bool level) {
  dcu_reset_ = level;
  last_written_.reset();
  JtagClock(false, false, false);
  // The new level rests with TCK low, as it did when every clock ended with its own TCK-low
  // write: a reset-line change is always followed by a pause or ends the operation.
  ParkClock();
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
  ParkClock();  // the 100 ms pause with TCK low, as after any clock before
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
  ParkClock();  // the operation logs and ends next: TCK low, as after any clock before
  return code;
}

std::string_view ProcessorName(std::uint32_t idcode) {
  switch (idcode) {
    case jtag::kIdcodeSti5510: return "STi5510";
    case jtag::kIdcodeSti5512: return "STi5512";
    default: return {};
  }
}

Message CpuTypeLine(std::uint32_t idcode) {
  if (idcode == jtag::kIdcodeNone) return Key::BadCpuCode;
  const std::string_view name = ProcessorName(idcode);
  if (name.empty()) return Key::UnknownCpuCode;
  return Message(Key::CpuType) + name;
}

}  // namespace tevarro
