// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Questions to the JTAG cable that change nothing on the decoder: the identification read many
// times over, the number of devices on the chain, and whether the debug link answers. Each is an
// operation of its own, in its own JTAG frame, with the busy token and the port permission.
#include <cstdint>
#include <optional>
#include <vector>

#include "jtag/jtag_service.h"
#include "shell/busy.h"
#include "shell/log_view.h"
#include "shell/operation.h"

namespace tevarro {

// The identification register read again and again. Counts in reads.
struct IdcodeSampleRequest {
  int reads = 16;
  BusyOwner within = BusyOwner::None;
};
struct IdcodeSampleResult : Result {
  std::vector<std::uint32_t> codes;  // in the order read
};

// How many devices sit between TDI and TDO, found by putting every one in BYPASS (all ones in the
// instruction registers) and timing a marker bit through their one-bit data registers.
struct ChainCountRequest {
  // The longest chain looked for; a marker that takes longer is lost.
  int max_devices = 32;
  BusyOwner within = BusyOwner::None;
};
enum class ChainFinding : std::uint8_t {
  Counted,     // devices holds the count (0: TDI comes straight back on TDO)
  TdoHigh,     // TDO stayed 1 while zeros went through: nothing drives it low
  MarkerLost,  // the marker never came out
  NotOpened,   // the port's permission was refused
};
struct ChainCountResult : Result {
  ChainFinding finding = ChainFinding::NotOpened;
  int devices = 0;
};

// A word read of the DCU's status register over the debug link. Counts in reads.
struct LinkProbeRequest {
  BusyOwner within = BusyOwner::None;
};
struct LinkProbeResult : Result {
  std::optional<std::uint32_t> status;  // the word read; none when the link gave no answer
};

class JtagChecks {
 public:
  // The JTAG service's driver stack; its frames log in log (JtagLog).
  JtagChecks(JtagService& jtag, LogView& log) : jtag_(jtag), log_(log) {}

  IdcodeSampleResult SampleIdcodes(const IdcodeSampleRequest& request, OperationContext& ctx);
  ChainCountResult CountChainDevices(const ChainCountRequest& request, OperationContext& ctx);
  LinkProbeResult ProbeDebugLink(const LinkProbeRequest& request, OperationContext& ctx);

 private:
  JtagService& jtag_;
  LogView& log_;
};

}  // namespace tevarro
