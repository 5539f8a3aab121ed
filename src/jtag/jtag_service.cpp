// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_service.h"

#include "jtag/jtag_frame.h"
#include "jtag/jtag_signals.h"
#include "shell/hex_text.h"

namespace tevarro {

namespace {

// One past FFFFFFFF, held in 64 bits. An exclusive end may equal it, so a chip whose last byte is
// at FFFFFFFF still fits.
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

std::string Hex8(std::uint64_t v) { return IntToHex(v & 0xFFFFFFFFu, 8); }

}  // namespace

// Members are built in the order the class declares them, not the order of this list: display and
// trap_state come first, then tap, link, memory, trap and flash, each handed objects already
// built. Reordering the declarations would break that. d_ holds references, so the port, settings,
// log and repaint host must outlive the service.
JtagService::JtagService(JtagServiceDeps deps)
    : tap(deps.port, deps.settings),
      link(tap, deps.settings),
      memory(TargetMemoryDeps{link, deps.port.clock(), deps.log, deps.repaint, display}),
      trap(memory, trap_state, deps.settings, TargetMemoryDeps{link, deps.port.clock(), deps.log, deps.repaint, display}),
      flash(tap, memory, trap, deps.settings, TargetMemoryDeps{link, deps.port.clock(), deps.log, deps.repaint, display}),
      d_(deps) {}

// The early returns leave read false and done at 0, which tells a port that never opened from a
// code that was read but not recognised.
IdentifyResult JtagService::IdentifyCpu(const IdentifyRequest& request, OperationContext& ctx) {
  IdentifyResult r;
  r.total = 1;
  BusyLease lease(ctx.busy, BusyOwner::Jtag, request.within);
  if (!lease.taken()) {
    ReportError(ctx, r, OwnText::JtagBusy);
    return r;
  }
  d_.log.Append(Key::OpeningLpt);
  // Declared outside the frame's block, so the permission is still held when the frame's
  // destructor runs EndJtag on the port.
  PortOperation port(d_.port);
  if (!port.ok()) {
    ReportError(ctx, r, port.error());
    return r;
  }
  ctx.repaint.ShowProgressNow();
  {
    JtagFrame frame(tap, d_.log);
    r.idcode = tap.ReadIdcode();
    // Set whatever the code was: FFFFFFFF from a floating TDO also counts as read, and only the
    // comparison below withholds Done.
    r.read = true;
    d_.log.Append(Message(Key::CpuCodeCaption) + " (IDCODE) : " + Hex8(r.idcode));
    d_.log.Append(CpuTypeLine(r.idcode));
  }
  d_.log.Append(Key::ClosingLpt);
  if (r.idcode == jtag::kIdcodeSti5510 || r.idcode == jtag::kIdcodeSti5512) {
    r.outcome = Outcome::Done;
    r.done = 1;
  }
  return r;
}

Message EraseChipWarning(int chip, const std::string& type_name, std::uint32_t start, std::uint64_t size) {
  Message warning = Message(Key::Attention) + "\n\n" + Key::ChipEraseMayDestroy + "\n\n" + Key::ChipEraseNotNeeded +
                    "\n" + Key::ChipEraseCancelAdvice + "\n\n";
  const std::string number = std::to_string(chip);
  // Without a size there is no last address to name, and start + size - 1 would fall one byte
  // before the chip.
  if (size == 0) return warning + Message(OwnText::ChipEraseTargetAt, {number, type_name, Hex8(start)});
  // The size is given in KiB, rounded up: 2097152 bytes read 2048, and 1025 bytes read 2.
  return warning + Message(OwnText::ChipEraseTarget, {number, type_name, Hex8(start), Hex8(start + size - 1),
                                                      std::to_string((size + 1023) / 1024)});
}

// Holds the busy token around the whole erase, the warning and the chip_erased signal included. A
// refused token returns before anything is emitted.
Result JtagService::EraseChip(const ChipEraseRequest& request, OperationContext& ctx) {
  Result r;
  BusyLease lease(ctx.busy, BusyOwner::Jtag, request.within);
  if (!lease.taken()) {
    ReportError(ctx, r, OwnText::JtagBusy);
    return r;
  }
  // Only a declined warning clears this. A request refused for its address or chip definition, or
  // a port that did not open, therefore still emits chip_erased with its failed result.
  bool confirmed = true;
  r = EraseChipConfirmed(request, ctx, confirmed);
  if (confirmed) chip_erased.Emit(request, r);
  return r;
}

Result JtagService::EraseChipConfirmed(const ChipEraseRequest& request, OperationContext& ctx, bool& confirmed) {
  Result r;
  const Settings& s = d_.settings;
  // The address must equal a chip's start exactly; one inside the chip does not select it. If both
  // chips had the same start, flash 1 would be taken.
  const bool is_flash1 = request.address == FlashStart(s.flash1);
  const bool is_flash2 = request.address == FlashStart(s.flash2);
  // Checked before the warning, which names the chip it would erase.
  if (request.address >= kAddressSpace || (!is_flash1 && !is_flash2)) {
    // No catalogue text says "not a chip start"; the nearest one, with the two starts that would do.
    ReportError(ctx, r, Message(Key::BadStartAddress) + "\n" + s.flash1.start_address + " / " + s.flash2.start_address);
    return r;
  }
  const int chip = is_flash1 ? 1 : 2;
  const FlashDefinition& f = is_flash1 ? s.flash1 : s.flash2;
  // Loses nothing, as the check above has refused every address of 2^32 or more.
  const auto start = static_cast<std::uint32_t>(request.address);
  // FlashEnd is exclusive, so this is the chip's length in bytes. It is 0 for a chip without a
  // layout, which only the single command accepts.
  const std::uint64_t size = FlashEnd(f) - start;
  const bool by_blocks = request.method == EraseMethod::ByBlocks;
  if (!f.defect.empty()) {
    ReportError(ctx, r, f.defect);
    return r;
  }
  // Tested in 64 bits, before any block address is computed in 32 bits, where it would wrap round
  // to low memory.
  if (FlashEnd(f) > kAddressSpace) {
    ReportError(ctx, r, Message(OwnText::ChipPastAddressSpace, {std::to_string(chip), Hex8(start), std::to_string(size)}));
    return r;
  }
  // Block by block needs the blocks: without a layout the trap would be asked to erase a block
  // nobody defined.
  if (by_blocks && size == 0) {
    ReportError(ctx, r, Message(OwnText::NoChipDefinition, {std::to_string(chip)}));
    return r;
  }
  ChipErase question;
  question.chip = chip;
  // The type is an index into the chip names; one outside the list shows "?" in the warning
  // instead of reading past its end.
  question.chip_name = f.type >= 0 && static_cast<std::size_t>(f.type) < s.flash_chips.size()
                           ? s.flash_chips[static_cast<std::size_t>(f.type)]
                           : std::string("?");
  question.start = start;
  question.size = size;
  question.by_blocks = by_blocks;
  question.text = EraseChipWarning(chip, question.chip_name, start, size);
  // Asked before the port is opened, so a refusal leaves the decoder untouched.
  if (!ctx.decisions.ConfirmChipErase(question)) {
    confirmed = false;
    r.outcome = Outcome::Cancelled;
    return r;
  }

  d_.log.Append(Key::OpeningLpt);
  PortOperation port(d_.port);
  if (!port.ok()) {
    ReportError(ctx, r, port.error());
    return r;
  }
  ctx.repaint.ShowProgressNow();
  r.total = by_blocks ? static_cast<std::uint64_t>(f.NumBlocks) : 1;
  bool started = false;
  bool stopped = false;
  int tried = 0;
  {
    // Locals are destroyed in reverse order: the session goes first, while the JTAG frame is still
    // open, and then the frame runs EndJtag.
    JtagFrame frame(tap, d_.log);
    TrapSession session(memory, trap, d_.log, ctx, r);
    started = session.ready();
    if (started && by_blocks) {
      for (int i = 0; i < f.NumBlocks; ++i) {
        // Looked at only between blocks, so an erase under way is finished first. The single
        // command has no such point.
        if (ctx.stop.Requested()) {
          stopped = true;
          break;
        }
        // Counts failed blocks as well as erased ones, so after a stop it is the index of the
        // first block not attempted.
        ++tried;
        // Offsets are relative to the chip: start 7FE00000 with offset 10000 gives 7FE10000.
        const std::uint32_t block = start + f.block_offsets[static_cast<std::size_t>(i)];
        if (trap.EraseBlock(start, block, f.ErasureMode)) {
          ++r.done;
          continue;
        }
        // Every block is tried: one that fails is reported and the others are still erased.
        const Message text = Message(Key::BlockEraseFailed) + Hex8(block);
        d_.log.Append(text);
        ReportError(ctx, r, trap.last_failure().empty() ? text : text + "\n" + trap.last_failure());
        // Keeps the earliest failure; later ones are reported but do not move it.
        if (!r.first_not_done) r.first_not_done = block;
      }
    } else if (started) {
      if (trap.EraseChip(start)) {
        r.done = 1;
      } else {
        ReportError(ctx, r, trap.last_failure().empty() ? Message(Key::ChipEraseFailed)
                                                        : Message(Key::ChipEraseFailed) + "\n" + trap.last_failure());
        r.first_not_done = start;
      }
    }
  }
  if (stopped) {
    r.outcome = Outcome::Cancelled;
    // The index is in range because a stop is noticed only while a block remains. With three
    // blocks tried, block_offsets[3] begins the part left, and next - 1 ends the part gone
    // through.
    const std::uint64_t next = start + std::uint64_t{f.block_offsets[static_cast<std::size_t>(tried)]};
    const Message left = tried == 0 ? Message(OwnText::NoBlockErased, {Hex8(start), Hex8(start + size - 1)})
                                    : Message(OwnText::BlocksErasedAndLeft,
                                              {Hex8(start), Hex8(next - 1), Hex8(next), Hex8(start + size - 1)});
    // A block that failed before the stop lies lower and stays the first not done.
    if (!r.first_not_done) r.first_not_done = next;
    d_.log.Append(left);
    ReportError(ctx, r, left);
  } else if (!started) {
    r.outcome = Outcome::Failed;
    r.first_not_done = start;
  } else if (r.done == r.total) {
    r.outcome = Outcome::Done;
    // The erase runs without progress for many seconds: the end is said, not left to be guessed.
    const Message finished(OwnText::ChipEraseFinished, {std::to_string(chip), question.chip_name, Hex8(start),
                                                        Hex8(size == 0 ? start : start + size - 1)});
    d_.log.Append(finished);
    ReportInformation(ctx, r, finished);
  } else {
    // With 64 blocks, 63 erased is Short and none is Failed. The single command has no partial
    // result.
    r.outcome = by_blocks && r.done != 0 ? Outcome::Short : Outcome::Failed;
  }
  d_.log.Append(Key::ClosingLpt);
  return r;
}

}  // namespace tevarro
