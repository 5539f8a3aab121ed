// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Target memory over the debug link: bulk reads and writes with their progress display, and the
// straight write into RAM. A bulk transfer given a stop request ends between two blocks when it is
// set, never inside one.
#include <cstdint>
#include <span>

#include "jtag/debug_link.h"
#include "jtag/jtag_display.h"
#include "shell/host.h"
#include "shell/log_view.h"
#include "shell/stop.h"
#include "shell/timer.h"

namespace tevarro {

struct TargetMemoryDeps {
  DebugLink& link;
  Clock& clock;
  LogView& log;
  RepaintHost& repaint;
  JtagDisplay& display;
};

// How a bulk transfer may be stopped: the request polled between blocks, and whether it ended one.
struct BlockStop {
  const StopRequest* request = nullptr;
  bool stopped = false;
  bool Now() {
    if (request != nullptr && request->Requested()) stopped = true;
    return stopped;
  }
};

class TargetMemory {
 public:
  explicit TargetMemory(TargetMemoryDeps deps) : d_(deps) {}

  // A word read.
  bool ReadWord(std::uint32_t address, std::uint32_t& value);
  // Reads count bytes from address in whole blocks. Stores at most buffer.size() bytes (a block
  // that reaches past it is cut there); returns the bytes stored, short when a block failed or a
  // stop came between blocks.
  std::uint64_t ReadMemory(std::span<std::uint8_t> buffer, std::uint32_t address, std::uint64_t count,
                           BlockStop* stop = nullptr);
  // Writes count bytes to address (blocks of 252, then a read-modify-write of the last 1 to 3
  // bytes); the display counts from progress_offset and shows shown_address. Returns the bytes
  // written, short when a block failed or a stop came between blocks.
  std::uint64_t WriteMemory(const std::uint8_t* source, std::uint32_t address, std::uint32_t shown_address,
                            std::uint64_t progress_offset, std::uint64_t count, BlockStop* stop = nullptr);
  // Straight into RAM, without the trap, inside its own JTAG frame.
  std::uint64_t WriteRam(const std::uint8_t* source, std::uint32_t address, std::uint64_t count,
                         BlockStop* stop = nullptr);

  DebugLink& link() { return d_.link; }

 private:
  void ShowSpeed(std::uint64_t start_ms, std::uint64_t done, std::uint64_t total);

  TargetMemoryDeps d_;
};

}  // namespace tevarro
