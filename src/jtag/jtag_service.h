// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JTAG subsystem as the session owns it: the driver stack over the session's parallel port and
// the operations of the "Firmware (JTag)" page.
#include <cstdint>
#include <optional>

#include "jtag/debug_link.h"
#include "jtag/flash_programming.h"
#include "jtag/jtag_display.h"
#include "jtag/tap_driver.h"
#include "jtag/target_memory.h"
#include "jtag/trap.h"
#include "parallel/port_access.h"
#include "shell/log_view.h"
#include "shell/host.h"
#include "shell/message_catalogue.h"
#include "shell/settings.h"
#include "shell/work_tabs.h"

namespace tevarro {

struct JtagServiceDeps {
  PortAccess& port;
  const Settings& settings;
  const MessageCatalogue& catalogue;
  LogView& log;  // JtagLog
  DialogHost& dialogs;
  RepaintHost& repaint;
  WorkTabs& tabs;
};

enum class EraseMethod { ByBlocks, SingleCommand };

class JtagService {
 public:
  explicit JtagService(JtagServiceDeps deps);
  JtagService(const JtagService&) = delete;
  JtagService& operator=(const JtagService&) = delete;

  // Where the trap routine comes from (the user's file, or the simulator's placeholder).
  void SetTrapSource(TrapSource* source) { trap.SetSource(source); }

  // "Código de la CPU": the code read, or empty when the port could not be opened.
  std::optional<std::uint32_t> IdentifyCpu();
  // "Borrar Chip" on the address field's chip: the warning first; true when the chip was erased.
  // stop_at_failed_block: a block that fails to erase ends the erase (the command line's default).
  bool EraseChipButton(EraseMethod method, bool stop_at_failed_block = false);

  // The erase method chosen on the page (" Método de borrado ").
  EraseMethod erase_method = EraseMethod::SingleCommand;

  JtagDisplay display;
  TrapState trap_state;
  TapDriver tap;
  DebugLink link;
  TargetMemory memory;
  Trap trap;
  FlashProgrammer flash;

 private:
  TargetMemoryDeps MemoryDeps();
  JtagServiceDeps d_;
};

// The fixed part of the chip-erase warning.
std::string EraseChipWarning(const MessageCatalogue& catalogue);

}  // namespace tevarro
