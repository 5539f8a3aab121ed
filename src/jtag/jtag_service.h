// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JTAG subsystem as the session owns it: the driver stack over the session's parallel port,
// the page's status display and two of its operations, "Código de la CPU" and "Borrar Chip".
#include <cstdint>

#include "jtag/debug_link.h"
#include "jtag/flash_programming.h"
#include "jtag/jtag_display.h"
#include "jtag/jtag_requests.h"
#include "jtag/tap_driver.h"
#include "jtag/target_memory.h"
#include "jtag/trap.h"
#include "parallel/port_access.h"
#include "shell/host.h"
#include "shell/log_view.h"
#include "shell/observable.h"
#include "shell/operation.h"
#include "shell/settings.h"

namespace tevarro {

struct JtagServiceDeps {
  PortAccess& port;
  const Settings& settings;
  LogView& log;  // JtagLog
  RepaintHost& repaint;
};

class JtagService {
 public:
  explicit JtagService(JtagServiceDeps deps);
  JtagService(const JtagService&) = delete;
  JtagService& operator=(const JtagService&) = delete;

  // Where the trap routine comes from (the user's file, or the simulator's placeholder).
  void SetTrapSource(TrapSource* source) { trap.SetSource(source); }

  // "Código de la CPU": the code logged with what it means; Done only for a recognised processor.
  IdentifyResult IdentifyCpu(const IdentifyRequest& request, OperationContext& ctx);
  // "Borrar Chip" on the chip starting at the request's address, after ctx.decisions confirmed
  // it. By blocks, every block is tried and each failure reported (Short when one failed); a
  // stop is taken between blocks.
  Result EraseChip(const ChipEraseRequest& request, OperationContext& ctx);

  // An erase that started ended (one refused while the links were busy, or not confirmed, did not
  // start): what it was asked and how it ended.
  Signal<const ChipEraseRequest&, const Result&> chip_erased;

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
  // EraseChip without its report; confirmed says whether it got past the warning.
  Result EraseChipConfirmed(const ChipEraseRequest& request, OperationContext& ctx, bool& confirmed);

  JtagServiceDeps d_;
};

// The chip-erase warning, with the chip it would erase (its number, type name, range and size).
Message EraseChipWarning(int chip, const std::string& type_name, std::uint32_t start, std::uint64_t size);

}  // namespace tevarro
