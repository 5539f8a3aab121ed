// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel/data_read_back.h"

#include "parallel/port_registers.h"

namespace tevarro {

namespace {

// Every bit both ways, and every pair of neighbours once apart, so that a line stuck either way
// or two lines bridged show.
constexpr std::uint8_t kPatterns[] = {0x00, 0xFF, 0x55, 0xAA};

}  // namespace

DataReadBackResult ReadBackDataRegister(PortAccess& port, const DataReadBackRequest& request, OperationContext& ctx) {
  DataReadBackResult r;
  r.total = std::size(kPatterns);
  BusyLease lease(ctx.busy, BusyOwner::ParallelReadBack, request.within);
  if (!lease.taken()) {
    ReportError(ctx, r, BusyRefusal(ctx.busy.holder()));
    return r;
  }
  PortOperation permission(port);
  if (!permission.ok()) {
    r.refusal = permission.error();
    ReportError(ctx, r, r.refusal);
    return r;
  }
  const auto data = static_cast<std::uint16_t>(port.base() + lpt::kData);
  const std::uint8_t found = port.PortIn(data);
  const auto free_lines = static_cast<std::uint8_t>(~request.keep_low);
  for (std::uint8_t pattern : kPatterns) {
    const auto written = static_cast<std::uint8_t>(pattern & free_lines);
    port.PortOut(data, written);
    const std::uint8_t read = port.PortIn(data);
    r.samples.push_back({written, read});
    r.wrong_bits |= static_cast<std::uint8_t>(written ^ read);
    if (read == written) ++r.done;
  }
  // What was read before means something only on a port that reads back; otherwise its bits
  // could raise a kept line.
  port.PortOut(data, r.wrong_bits == 0 ? static_cast<std::uint8_t>(found & free_lines) : 0x00);

  bool constant = true;
  for (const auto& s : r.samples) constant = constant && s.read == r.samples.front().read;
  if (r.wrong_bits == 0) {
    r.finding = ReadBackFinding::EveryPatternBack;
    r.outcome = Outcome::Done;
  } else {
    r.finding = constant ? ReadBackFinding::Constant : ReadBackFinding::WrongBits;
    for (std::size_t i = 0; i < r.samples.size() && !r.first_not_done; ++i)
      if (r.samples[i].read != r.samples[i].written) r.first_not_done = i;
  }
  return r;
}

}  // namespace tevarro
