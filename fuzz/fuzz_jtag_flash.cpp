// SPDX-License-Identifier: GPL-3.0-or-later
// Flash programming, chip erase and receives through the whole JTAG stack against the simulated
// target, on a chip whose chip file comes from the input, with the target's fault switches set by
// the input (flash_case.h has the layout). The real loader reads the file, so the chip may be
// sound, odd or refused; the simulated chip has the layout the file describes.
//
// What may never happen, whatever the file and the faults (each is a crash):
// - a request the chip cannot take whole is carried out: it must be refused before the target
//   sees a single clock, with both chips as they were;
// - a success that is not one: a programming that says Done must have put the data at every
//   address of the range; any result must hold the data in the blocks it counts as written (done,
//   less the blocks it ignored), and leave every byte outside the range as it was, except in a
//   block it says failed (ignored, or the one it stopped on), which an erase may have cleared;
//   a bit flipped on reading a block (once: two reads of it must disagree) changes none of that;
// - a chip erase that says Done with a block not erased, or any erase that changes a byte other
//   than by erasing a whole block of the chip asked for;
// - a receive that says Done with bytes other than the target holds (unless the target flips a
//   bit on read and the receive was not read twice: one read cannot tell);
// - the DCU reset line left high, the busy token held or the work tabs left disabled.
// One thing no host can see without reading back: a chip file's erase mode that the chip does not
// take. The chip ignores the erase and the routine cannot tell, so an erase block by block is done
// with the blocks as they were, and a programming without verification is done with the data
// programmed over the old contents (a bit only cleared); that much is allowed then, and no more.
//
// The chips stay small (kChipLimit), receives short (kReceiveLimit) and the start search short:
// every byte on the link is eleven clocks and more, so the cost of an input is its clocks. Inputs
// of larger chips or longer receives are not run.
// Inputs run from a few milliseconds to a second (the waits the host bounds), so the quicker ones
// are scheduled more.
// libFuzzer options: -max_len=1024 -entropic_scale_per_exec_time=1
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "flash_case.h"
#include "fuzz_host.h"
#include "jtag/flash_layout.h"
#include "jtag/jtag_frame.h"
#include "shell/flash_chip_file.h"
#include "shell/hex_text.h"
#include "shell/ini_file.h"
#include "sim/decoder_bus.h"
#include "sim/decoder_memories.h"
#include "sim/jtag_target.h"
#include "sim/simulated_parallel_port.h"
#include "sim/simulated_trap.h"
#include "sim/sti55xx.h"

namespace {

using namespace tevarro;
using fuzz::FlashCase;
using fuzz::FlashOp;

// The largest chip an input may describe, in bytes and in blocks: the shipped layouts scaled down
// fit, and so does a block larger than one link request, but a block read back costs
// milliseconds, not seconds, and an erase block by block a fraction of a second.
constexpr std::uint32_t kChipLimit = 0x1000;
constexpr int kBlockLimit = 64;
// A receive reads what the range covers, chip or not, byte by byte over the link: twice the largest
// chip reaches past any chip's end and, from a chip moved up, past the top of the address space.
// Longer ones run the same loop for longer (a 64 KiB receive read twice takes half a second).
constexpr int kReceiveLimit = 2 * static_cast<int>(kChipLimit);
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;
// The chip not under test: four blocks of 64 bytes, which must come through every input as they were.
const sim::ChipLayout kOtherLayout = {0, 64, 128, 192, 256};
// Target RAM from its base: the command block, the trap at its default address, its buffer with
// room for the largest block.
constexpr std::size_t kRamBytes = 0x10000 + 0x500 + kChipLimit;

// The line of the broken promise, for the one who reads the crash.
[[noreturn]] void Fault(int line = __builtin_LINE()) {
  std::fprintf(stderr, "broken promise at %s:%d\n", __FILE__, line);
  __builtin_trap();
}

// Answers the failing-block questions from the input, two bits each; after four, Abort, so that
// a block that keeps failing ends the run.
class InputDecisions final : public Decisions {
 public:
  AbortRetryIgnore OnBlockFailure(const BlockFailure&) override {
    if (asked_ >= 4) return AbortRetryIgnore::Abort;
    const int answer = (answers_ >> (2 * asked_++)) & 3;
    return answer == 0 ? AbortRetryIgnore::Abort : answer == 2 ? AbortRetryIgnore::Ignore : AbortRetryIgnore::Retry;
  }
  bool ConfirmChipErase(const ChipErase&) override { return true; }
  std::size_t ChooseSection(const std::vector<SectionChoice>&) override { return 0; }
  void Arm(std::uint8_t answers) {
    answers_ = answers;
    asked_ = 0;
  }

 private:
  std::uint8_t answers_ = 0;
  int asked_ = 0;
};

class StopAt final : public StopRequest {
 public:
  bool Requested() const override { return at_ != 0 && ++seen_ >= at_; }
  void Arm(int at) {
    at_ = at;
    seen_ = 0;
  }

 private:
  int at_ = 0;
  mutable int seen_ = 0;
};

struct Rig {
  Rig() {
    Session& s = *fuzz.session;
    s.jtag.SetTrapSource(&trap_source);
    // A short start search, as the JTAG tests use: it still waits out a block read's preparation,
    // which the target's keep-alive acknowledges restart.
    s.settings.WStartBits = 64;
    s.settings.DuracionTCK = 0;
  }
  fuzz::FuzzSession fuzz;
  sim::SimulatedTrapSource trap_source;
  InputDecisions decisions;
  StopAt stop;
  // Kept from input to input for their buffers only: a new target lays its chips out as the
  // shipped files do (2.5 MB) before this one shrinks them, and fresh pages for that cost more
  // than a whole small input.
  sim::DecoderMemories memories;
};

// The chip as the file describes it, when a range may be written into it: a definition taken,
// at least one block, offsets rising, no block larger than the trap's buffer, and the whole chip
// below the top of the address space.
bool Usable(const FlashDefinition& f, std::uint64_t start) {
  if (!f.defect.empty() || f.NumBlocks < 1) return false;
  for (int i = 0; i < f.NumBlocks; ++i) {
    const std::uint32_t from = f.block_offsets[static_cast<std::size_t>(i)];
    const std::uint32_t to = f.block_offsets[static_cast<std::size_t>(i) + 1];
    if (to <= from || to - from > kLargestFlashBlock) return false;
  }
  return start + f.block_offsets[static_cast<std::size_t>(f.NumBlocks)] <= kAddressSpace;
}

// The block [from, to) of the chip that holds address, from the layout alone.
struct Span {
  std::uint64_t from = 0, to = 0;
  bool Holds(std::uint64_t x) const { return from <= x && x < to; }
};
std::optional<Span> BlockHolding(const FlashDefinition& f, std::uint64_t start, std::uint64_t address) {
  for (int i = 0; i < f.NumBlocks; ++i) {
    const Span b{start + f.block_offsets[static_cast<std::size_t>(i)],
                 start + f.block_offsets[static_cast<std::size_t>(i) + 1]};
    if (b.Holds(address)) return b;
  }
  return std::nullopt;
}

std::uint8_t Pattern(std::size_t i, std::uint8_t seed) { return static_cast<std::uint8_t>(i * 29 + seed * 7 + 3); }

void Fill(std::vector<std::uint8_t>& bytes, std::uint8_t contents) {
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = (contents & 1) != 0 ? 0xFF : Pattern(i, contents >> 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  static Rig rig;
  FlashCase c;
  if (!fuzz::DecodeFlashCase(input, size, c)) return 0;
  if (c.op == FlashOp::Receive && c.length > kReceiveLimit) return -1;
  Session& session = *rig.fuzz.session;
  Settings& settings = session.settings;
  rig.fuzz.Rest();
  session.jtag_log.Clear();

  // The chip under test from its file, read as the configuration reads one; the other chip fixed.
  FlashDefinition& chip = c.chip == 1 ? settings.flash1 : settings.flash2;
  FlashDefinition& other = c.chip == 1 ? settings.flash2 : settings.flash1;
  const std::uint32_t sim_start = c.chip == 1 ? sim::kSimFlash1Base : sim::kSimFlash2Base;
  const std::uint32_t other_start = c.chip == 1 ? sim::kSimFlash2Base : sim::kSimFlash1Base;
  const IniFile file = IniFile::FromBytes("[CHIP]\n" + c.chip_file);
  ReadFlashChipFile(file.SectionValues("CHIP"), "CHIP.ini", chip);
  other.defect = Message();
  other.NumBlocks = static_cast<int>(kOtherLayout.size()) - 1;
  other.block_offsets.fill(0);
  std::copy(kOtherLayout.begin(), kOtherLayout.end(), other.block_offsets.begin());
  other.start_address = IntToHex(other_start, 8);

  const std::uint64_t chip_size =
      chip.NumBlocks > 0 ? chip.block_offsets[static_cast<std::size_t>(chip.NumBlocks)] : 0;
  const bool usable_here = Usable(chip, sim_start);
  if (usable_here && (chip_size > kChipLimit || chip.NumBlocks > kBlockLimit)) return -1;
  // The same chip moved up so that it passes the top of the address space: nothing may reach it.
  const bool past_top = c.past_top && chip.NumBlocks > 0 && chip_size >= 2;
  const std::uint64_t start = past_top ? kAddressSpace - chip_size / 2 : sim_start;
  chip.start_address = IntToHex(start, 8);
  const bool usable = usable_here && !past_top;

  // The decoder: both chips filled, the one under test laid out as its file says when that can be
  // simulated.
  sim::DecoderMemories& memories = rig.memories;
  memories.eeprom.fill(0);
  memories.ram.assign(kRamBytes, 0);
  sim::JtagTarget target(memories);
  sim::ChipLayout layout = kOtherLayout;
  if (usable_here) {
    layout.assign(chip.block_offsets.begin(), chip.block_offsets.begin() + chip.NumBlocks + 1);
  }
  sim::FlashChip& sim_chip = c.chip == 1 ? target.flash1() : target.flash2();
  sim::FlashChip& sim_other = c.chip == 1 ? target.flash2() : target.flash1();
  sim_chip.SetLayout(layout);
  sim_other.SetLayout(kOtherLayout);
  std::vector<std::uint8_t>& bytes = c.chip == 1 ? memories.flash1 : memories.flash2;
  std::vector<std::uint8_t>& other_bytes = c.chip == 1 ? memories.flash2 : memories.flash1;
  Fill(bytes, c.contents);
  Fill(other_bytes, static_cast<std::uint8_t>(c.contents ^ 0x5A));
  const std::vector<std::uint8_t> before = bytes;
  const std::vector<std::uint8_t> other_before = other_bytes;
  target.faults = c.faults;
  sim::SimulatedParallelPort cable;
  cable.Attach(&target);
  session.parallel_port.SetIo(cable);

  // What the sim chip holds at an address (0 where nothing answers), before and after.
  auto held = [&](const std::vector<std::uint8_t>& in, std::uint64_t x) -> std::uint8_t {
    if (x < sim_start || x - sim_start >= in.size()) return 0;
    return in[static_cast<std::size_t>(x - sim_start)];
  };

  settings.VerificarJtag = c.verify;
  settings.ForzarJtag = c.force;
  session.jtag.trap_state = TrapState{};
  rig.decisions.Arm(c.answers);
  // Trap commands that never finish each cost a thousand polls: a stop at the second safe point
  // keeps such an input to one of them.
  rig.stop.Arm(c.faults.trap_never_completes && (c.stop_at == 0 || c.stop_at > 2) ? 2 : c.stop_at);
  const OperationContext base = session.Context();
  OperationContext ctx{base.dialogs, rig.decisions, base.repaint, rig.stop, base.clock, base.busy};

  const bool erase_ignored = chip.ErasureMode != sim::sti55xx::kSectorEraseMode;
  const std::int64_t first_block = static_cast<std::int64_t>(start) + (chip.NumBlocks > 0 ? chip.block_offsets[0] : 0);
  const std::int64_t signed_a = first_block + c.start;
  const std::uint64_t a = static_cast<std::uint64_t>(signed_a);  // below 0: far past the top, refused
  const std::uint64_t count = static_cast<std::uint64_t>(c.length);

  switch (c.op) {
    case FlashOp::Program: {
      std::vector<std::uint8_t> data(count);
      for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = c.mask.empty() ? Pattern(i, 0x33) : static_cast<std::uint8_t>(held(before, a + i) ^ c.mask[i % c.mask.size()]);
      }
      FlashProgramRequest request;
      request.chip = c.chip;
      request.address = a;
      request.data = data.data();
      request.count = count;
      request.on_block_failure = c.policy;
      FlashProgramResult r;
      {
        PortOperation port(session.parallel_port);
        r = session.jtag.flash.ProgramFlashRange(request, ctx);
      }
      const bool in_range = signed_a >= 0 && BlockHolding(chip, start, a) &&
                            (count == 0 || a + count <= start + chip_size);
      if (!usable || !in_range) {
        if (r.outcome != Outcome::Failed || target.stats().clocks != 0 || bytes != before) Fault();
        break;
      }
      if (target.stats().clocks == 0) Fault();  // a range the chip holds was refused
      if (r.done > count) Fault();
      if (r.outcome == Outcome::Done && (r.done != count || !r.ignored_blocks.empty())) Fault();
      if (r.outcome == Outcome::Short && r.ignored_blocks.empty()) Fault();
      // The blocks the result says failed: those it ignored, and the one it ended on.
      std::vector<Span> failed;
      for (std::uint32_t b : r.ignored_blocks) {
        const auto block = BlockHolding(chip, start, b);
        if (!block || block->from != b) Fault();
        failed.push_back(*block);
      }
      if (r.outcome != Outcome::Done && r.outcome != Outcome::Short && r.done < count) {
        if (const auto block = BlockHolding(chip, start, a + r.done)) failed.push_back(*block);
      }
      // The host trusts a read that a second one confirms; this target flips the same byte in
      // each of the next N reads of a block, so with two or more flips both reads can agree.
      if (c.faults.bit_flips_on_read > 1) break;
      for (std::size_t off = 0; off < bytes.size(); ++off) {
        const std::uint64_t x = sim_start + off;
        if (std::any_of(failed.begin(), failed.end(), [x](const Span& s) { return s.Holds(x); })) continue;
        const bool written = x >= a && x - a < r.done;
        const std::uint8_t want = written ? data[static_cast<std::size_t>(x - a)] : before[off];
        const bool over_old = written && erase_ignored && !c.verify && bytes[off] == (before[off] & want);
        if (bytes[off] != want && !over_old) Fault();
      }
      break;
    }
    case FlashOp::EraseChip:
    case FlashOp::EraseBlocks: {
      const bool by_blocks = c.op == FlashOp::EraseBlocks;
      ChipEraseRequest request;
      request.address = start;
      request.method = by_blocks ? EraseMethod::ByBlocks : EraseMethod::SingleCommand;
      const Result r = session.jtag.EraseChip(request, ctx);
      // The single command needs no layout, only a chip that was not refused and lies below the
      // top; block by block needs the blocks.
      const bool may = chip.defect.empty() && start + chip_size <= kAddressSpace && (!by_blocks || usable);
      if (!may) {
        if (r.outcome != Outcome::Failed || target.stats().clocks != 0 || bytes != before) Fault();
        break;
      }
      if (r.outcome == Outcome::Done && r.done != r.total) Fault();
      // Each block is erased whole or left as it was; the bytes before the first block belong
      // to no block and only the single command (the whole chip) may clear them.
      std::uint64_t erased = 0;
      for (std::size_t i = 0; i + 1 < layout.size(); ++i) {
        const auto from = before.begin() + layout[i], to = before.begin() + layout[i + 1];
        const bool cleared = std::all_of(bytes.begin() + layout[i], bytes.begin() + layout[i + 1],
                                         [](std::uint8_t v) { return v == 0xFF; });
        if (cleared) ++erased;
        if (!cleared && !std::equal(from, to, bytes.begin() + layout[i])) Fault();
        if (r.outcome == Outcome::Done && !cleared && !(by_blocks && erase_ignored)) Fault();
      }
      const bool gap_kept = std::equal(before.begin(), before.begin() + layout[0], bytes.begin());
      if (by_blocks && !gap_kept) Fault();
      if (by_blocks && erased < r.done && !erase_ignored) Fault();
      break;
    }
    case FlashOp::Receive: {
      JtagReceiveRequest request;
      request.source = JtagSource::File;
      request.address = a;
      request.length = count;
      request.read_twice = c.verify;
      const JtagReceiveResult r = session.jtag_transfers.Receive(request, ctx);
      if (bytes != before) Fault();
      if (signed_a < 0 || a + count > kAddressSpace) {
        if (r.outcome != Outcome::Failed || target.stats().clocks != 0) Fault();
        break;
      }
      if (r.outcome != Outcome::Done) break;
      if (r.data.size() != count) Fault();
      // A flipped bit read once looks like any other byte; read twice, one flip must show.
      const int flips = c.faults.bit_flips_on_read;
      if (flips != 0 && !(c.verify && flips == 1)) break;
      for (std::size_t i = 0; i < r.data.size(); ++i) {
        if (r.data[i] != held(bytes, a + i)) Fault();
      }
      break;
    }
  }
  if (other_bytes != other_before) Fault();
  cable.Detach(&target);
  if (session.jtag.tap.dcu_reset() || session.busy.Held() || !session.work_tabs.Enabled()) Fault();
  return 0;
}
