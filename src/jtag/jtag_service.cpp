// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_service.h"

#include "jtag/jtag_signals.h"
#include "shell/hex_text.h"

namespace tevarro {

JtagService::JtagService(JtagServiceDeps deps)
    : tap(deps.port, deps.settings),
      link(tap, deps.settings),
      memory(TargetMemoryDeps{link, deps.port.clock(), deps.log, deps.dialogs, deps.repaint, deps.catalogue, display}),
      trap(memory, trap_state, deps.settings,
            TargetMemoryDeps{link, deps.port.clock(), deps.log, deps.dialogs, deps.repaint, deps.catalogue, display}),
      flash(tap, memory, trap, deps.settings,
            TargetMemoryDeps{link, deps.port.clock(), deps.log, deps.dialogs, deps.repaint, deps.catalogue, display}),
      d_(deps) {}

std::optional<std::uint32_t> JtagService::IdentifyCpu() {
  const MessageCatalogue& t = d_.catalogue;
  d_.log.Append(t.Text(Key::OpeningLpt));
  PortOperation operation(d_.port, d_.tabs, d_.dialogs, d_.catalogue);
  if (!operation.ok()) return std::nullopt;
  d_.repaint.ShowProgressNow();
  tap.StartJtag(d_.log, t);
  const std::uint32_t code = tap.ReadIdcode();
  d_.log.Append(t.Text(Key::CpuCodeCaption) + " (IDCODE) : " + IntToHex(code, 8));
  d_.log.Append(CpuTypeLine(code, t));
  tap.EndJtag(d_.log, t);
  d_.log.Append(t.Text(Key::ClosingLpt));
  return code;
}

std::string EraseChipWarning(const MessageCatalogue& t) {
  return t.Text(Key::Attention) + "\n\n" + t.Text(Key::ChipEraseMayDestroy) + "\n\n" + t.Text(Key::ChipEraseNotNeeded) +
         "\n" + t.Text(Key::ChipEraseCancelAdvice);
}

bool JtagService::EraseChipButton(EraseMethod method, bool stop_at_failed_block) {
  const MessageCatalogue& t = d_.catalogue;
  d_.dialogs.Beep();
  if (!d_.dialogs.ConfirmWarning(EraseChipWarning(t))) return false;
  d_.log.Append(t.Text(Key::OpeningLpt));
  PortOperation operation(d_.port, d_.tabs, d_.dialogs, d_.catalogue);
  if (!operation.ok()) return false;
  d_.repaint.ShowProgressNow();
  bool erased = false;
  const std::int64_t address = HexToInt64(d_.settings.DirecJtag);
  const bool is_flash1 = address == FlashStart(d_.settings.flash1);
  const bool is_flash2 = address == FlashStart(d_.settings.flash2);
  if (address < 0 || (!is_flash1 && !is_flash2)) {
    // No catalogue text says "not a chip start"; the nearest one, with the two starts that would do.
    d_.dialogs.ShowError(t.Text(Key::BadStartAddress) + "\n" + d_.settings.flash1.start_address + " / " +
                         d_.settings.flash2.start_address);
  } else {
    erased = flash.EraseChipAt(static_cast<std::uint32_t>(address), method == EraseMethod::ByBlocks,
                               stop_at_failed_block);
  }
  d_.log.Append(t.Text(Key::ClosingLpt));
  return erased;
}

}  // namespace tevarro
