// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Target memory over the debug link: bulk reads and writes with their progress display, and the
// word read that checks the DCU status register.
#include <cstdint>
#include <span>

#include "jtag/debug_link.h"
#include "jtag/jtag_display.h"
#include "shell/log_view.h"
#include "shell/host.h"
#include "shell/message_catalogue.h"

namespace tevarro {

struct TargetMemoryDeps {
  DebugLink& link;
  Clock& clock;
  LogView& log;
  DialogHost& dialogs;
  RepaintHost& repaint;
  const MessageCatalogue& catalogue;
  JtagDisplay& display;
};

class TargetMemory {
 public:
  explicit TargetMemory(TargetMemoryDeps deps) : d_(deps) {}

  // A word read; a failed read of the DCU status register is logged and shown.
  bool ReadWord(std::uint32_t address, std::uint32_t& value);
  // Reads count bytes from address in whole blocks. Stores at most buffer.size() bytes (a block
  // that reaches past it is cut there); returns the bytes stored, short when a block failed.
  std::uint64_t ReadMemory(std::span<std::uint8_t> buffer, std::uint32_t address, std::uint64_t count);
  // Writes count bytes to address (blocks of 252, then a read-modify-write of the last 1 to 3
  // bytes); the display counts from progress_offset and shows shown_address. Returns the bytes
  // written, short when a block failed.
  std::uint64_t WriteMemory(const std::uint8_t* source, std::uint32_t address, std::uint32_t shown_address,
                            std::uint64_t progress_offset, std::uint64_t count);
  // Straight into RAM, without the trap, inside its own JTAG frame.
  std::uint64_t WriteRam(const std::uint8_t* source, std::uint32_t address, std::uint64_t count);

  DebugLink& link() { return d_.link; }

 private:
  void ShowSpeed(std::uint64_t start_ms, std::uint64_t done, std::uint64_t total, bool spaced);

  TargetMemoryDeps d_;
};

}  // namespace tevarro
