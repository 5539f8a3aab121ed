// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The IEEE 1149.1 TAP controller: sixteen states, moved by TMS at each rising edge of TCK.
#include <array>
#include <cstdint>

namespace tevarro::sim {

enum class TapState : std::uint8_t {
  TestLogicReset, RunTestIdle, SelectDrScan, CaptureDr, ShiftDr, Exit1Dr, PauseDr, Exit2Dr, UpdateDr,
  SelectIrScan, CaptureIr, ShiftIr, Exit1Ir, PauseIr, Exit2Ir, UpdateIr,
};

constexpr TapState NextTapState(TapState state, bool tms) {
  using S = TapState;
  // The next state for TMS 0 and TMS 1, in the order of TapState.
  constexpr std::array<std::array<S, 2>, 16> kNext = {{
      {S::RunTestIdle, S::TestLogicReset},  // TestLogicReset
      {S::RunTestIdle, S::SelectDrScan},    // RunTestIdle
      {S::CaptureDr, S::SelectIrScan},      // SelectDrScan
      {S::ShiftDr, S::Exit1Dr},             // CaptureDr
      {S::ShiftDr, S::Exit1Dr},             // ShiftDr
      {S::PauseDr, S::UpdateDr},            // Exit1Dr
      {S::PauseDr, S::Exit2Dr},             // PauseDr
      {S::ShiftDr, S::UpdateDr},            // Exit2Dr
      {S::RunTestIdle, S::SelectDrScan},    // UpdateDr
      {S::CaptureIr, S::TestLogicReset},    // SelectIrScan
      {S::ShiftIr, S::Exit1Ir},             // CaptureIr
      {S::ShiftIr, S::Exit1Ir},             // ShiftIr
      {S::PauseIr, S::UpdateIr},            // Exit1Ir
      {S::PauseIr, S::Exit2Ir},             // PauseIr
      {S::ShiftIr, S::UpdateIr},            // Exit2Ir
      {S::RunTestIdle, S::SelectDrScan},    // UpdateIr
  }};
  return kNext[static_cast<std::size_t>(state)][tms ? 1 : 0];
}

}  // namespace tevarro::sim
