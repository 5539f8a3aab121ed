// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_checks.h"

#include "jtag/jtag_frame.h"
#include "jtag/jtag_signals.h"
#include "parallel/port_access.h"

namespace tevarro {

namespace {

// Ones enough to fill the instruction registers of any chain a decoder's header could carry.
constexpr int kInstructionFill = 64;

// What every check does around its work: the busy token, the port permission, the frame. work
// runs only when the port opened; false when the operation could not start (reported in r).
template <typename Work>
bool InFrame(BusyOwner within, PortAccess& port, TapDriver& tap, LogView& log, OperationContext& ctx, Result& r,
             Work work) {
  BusyLease lease(ctx.busy, BusyOwner::Jtag, within);
  if (!lease.taken()) {
    ReportError(ctx, r, BusyRefusal(ctx.busy.holder()));
    return false;
  }
  log.Append(Key::OpeningLpt);
  PortOperation permission(port);
  if (!permission.ok()) {
    ReportError(ctx, r, permission.error());
    return false;
  }
  ctx.repaint.ShowProgressNow();
  {
    JtagFrame frame(tap, log);
    work();
  }
  log.Append(Key::ClosingLpt);
  return true;
}

}  // namespace

IdcodeSampleResult JtagChecks::SampleIdcodes(const IdcodeSampleRequest& request, OperationContext& ctx) {
  IdcodeSampleResult r;
  r.total = static_cast<std::uint64_t>(request.reads);
  TapDriver& tap = jtag_.tap;
  InFrame(request.within, tap.port(), tap, log_, ctx, r, [&] {
    for (int i = 0; i < request.reads; ++i) {
      r.codes.push_back(tap.ReadIdcode());
      ++r.done;
    }
  });
  if (r.done == r.total) r.outcome = Outcome::Done;
  return r;
}

ChainCountResult JtagChecks::CountChainDevices(const ChainCountRequest& request, OperationContext& ctx) {
  ChainCountResult r;
  r.total = 1;
  TapDriver& tap = jtag_.tap;
  const bool ran = InFrame(request.within, tap.port(), tap, log_, ctx, r, [&] {
    tap.TapReset();
    // Run-Test/Idle to Shift-IR; all ones to the last bit, which leaves for Exit1-IR; Update-IR.
    // All ones is BYPASS in every device (IEEE 1149.1 reserves it so).
    for (bool tms : {true, true, false, false}) tap.JtagClock(tms, false, false);
    for (int i = 0; i < kInstructionFill; ++i) tap.JtagClock(i == kInstructionFill - 1, true, false);
    tap.JtagClock(true, false, false);
    // Select-DR-Scan, Capture-DR (every bypass register takes a 0), Shift-DR.
    for (bool tms : {true, false, false}) tap.JtagClock(tms, false, false);
    // Zeros through the whole chain; TDO must then read 0, or nothing drives it.
    bool tdo_high = false;
    for (int i = 0; i < request.max_devices; ++i) tdo_high = tap.JtagClock(false, false, true);
    if (tdo_high) {
      r.finding = ChainFinding::TdoHigh;
    } else {
      // One 1 in, zeros after it: it comes out after one clock per device. The sample of a clock
      // is taken with its TDI already on the line, so a cable that joins TDI to TDO shows it at
      // once, as no device at all.
      r.finding = ChainFinding::MarkerLost;
      for (int j = 0; j <= request.max_devices; ++j) {
        if (tap.JtagClock(false, j == 0, true)) {
          r.finding = ChainFinding::Counted;
          r.devices = j;
          break;
        }
      }
    }
    // Exit1-DR, Update-DR, and back to the identification register in Run-Test/Idle.
    tap.JtagClock(true, false, false);
    tap.JtagClock(true, false, false);
    tap.TapReset();
    tap.ParkClock();
  });
  if (!ran) r.finding = ChainFinding::NotOpened;
  if (r.finding == ChainFinding::Counted) {
    r.done = 1;
    r.outcome = Outcome::Done;
  }
  return r;
}

LinkProbeResult JtagChecks::ProbeDebugLink(const LinkProbeRequest& request, OperationContext& ctx) {
  LinkProbeResult r;
  r.total = 1;
  TapDriver& tap = jtag_.tap;
  InFrame(request.within, tap.port(), tap, log_, ctx, r, [&] {
    std::uint32_t value = 0;
    if (jtag_.link.ReadWord(jtag::kDcuStatus, value)) r.status = value;
  });
  if (r.status) {
    r.done = 1;
    r.outcome = Outcome::Done;
  }
  return r;
}

}  // namespace tevarro
