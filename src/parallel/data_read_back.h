// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data register written with a few patterns and read back. A working port returns each byte
// it was given; where no port answers, or a dead one, the register reads the same whatever is
// written. The lines a caller names are held low throughout, so a device on the cable never sees
// them rise.
#include <cstdint>
#include <vector>

#include "parallel/port_access.h"
#include "shell/busy.h"
#include "shell/operation.h"

namespace tevarro {

struct DataReadBackRequest {
  // Data bits no pattern raises (a JTAG cable's clock and DCU reset lines: low is where every
  // JTAG operation leaves them, and a target acts on neither line going low).
  std::uint8_t keep_low = 0;
  BusyOwner within = BusyOwner::None;
};

enum class ReadBackFinding : std::uint8_t {
  EveryPatternBack,  // the port works
  Constant,          // the same byte whatever was written: no port there, or a dead one
  WrongBits,         // some bits do not follow what is written
  NotOpened,         // the backend refused the permission step; the port was not touched
};

struct DataReadBackResult : Result {
  struct Sample {
    std::uint8_t written = 0;
    std::uint8_t read = 0;
  };
  ReadBackFinding finding = ReadBackFinding::NotOpened;
  std::vector<Sample> samples;
  // WrongBits: the bits that came back other than written in at least one sample.
  std::uint8_t wrong_bits = 0;
  // NotOpened: the backend's reason.
  Message refusal;
};

// Writes the patterns, reads each back, and leaves the register as it was found when the reads
// can be believed (with the kept lines low), all low otherwise. Counts in patterns. Done only
// when every pattern came back.
DataReadBackResult ReadBackDataRegister(PortAccess& port, const DataReadBackRequest& request, OperationContext& ctx);

}  // namespace tevarro
