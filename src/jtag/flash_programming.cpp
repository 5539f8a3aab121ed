// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/flash_programming.h"

#include <algorithm>

#include "jtag/jtag_frame.h"
#include "jtag/jtag_signals.h"
#include "shell/hex_text.h"

namespace tevarro {

namespace {

std::string Hex8(std::uint64_t v) { return IntToHex(v & 0xFFFFFFFFu, 8); }

}  // namespace

AbortRetryIgnore AnswerBlockFailure(BlockFailurePolicy policy, int attempts) {
  switch (policy) {
    case BlockFailurePolicy::Ignore: return AbortRetryIgnore::Ignore;
    case BlockFailurePolicy::Retry: return attempts <= kBlockRetryLimit ? AbortRetryIgnore::Retry : AbortRetryIgnore::Abort;
    case BlockFailurePolicy::Ask:
    case BlockFailurePolicy::Abort: break;
  }
  return AbortRetryIgnore::Abort;
}

Message BlockFailureText(FlashVariant variant, bool verification_failed) {
  if (variant == FlashVariant::File && verification_failed) return Key::VerificationFailed;
  return Message(Key::JtagSendFailed) + "\n" + Key::CheckJtagInterface + "\n" + Key::CheckTrapAndDestination;
}

bool FlashProgrammer::ReadBack(std::uint32_t address, std::uint64_t count, std::vector<std::uint8_t>& out) {
  out.assign(count, 0);
  std::uint64_t done = 0;
  while (done < count) {
    const int n = d_.link.ReadBlock(address + static_cast<std::uint32_t>(done),
                                    std::span<std::uint8_t>(out).subspan(static_cast<std::size_t>(done)));
    if (n == 0) return false;
    done += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool FlashProgrammer::ReadBackTwice(std::uint32_t address, std::uint64_t count, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> again;
  if (!ReadBack(address, count, out) || !ReadBack(address, count, again)) return false;
  const auto first = std::mismatch(out.begin(), out.end(), again.begin());
  if (first.first == out.end()) return true;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < out.size(); ++i) differing += out[i] != again[i] ? 1 : 0;
  d_.log.Append(Message(OwnText::ReadTwiceDiffer,
                        {std::to_string(differing), Hex8(address + static_cast<std::uint64_t>(first.first - out.begin()))}));
  return false;
}

FlashProgramResult FlashProgrammer::ProgramFlashRange(const FlashProgramRequest& rq, OperationContext& ctx) {
  FlashProgramResult r;
  r.total = rq.count;
  BusyLease lease(ctx.busy, BusyOwner::Jtag, rq.within);
  if (!lease.taken()) {
    ReportError(ctx, r, OwnText::JtagBusy);
    return r;
  }
  const FlashDefinition& f = Chip(rq.chip);
  // Refused before the frame opens: nothing is erased for a range that cannot be written whole.
  if (auto refusal = FlashRangeRefusal(f, rq.chip, rq.address, rq.count)) {
    ReportError(ctx, r, *refusal);
    r.first_not_done = rq.address;
    return r;
  }
  const auto a = static_cast<std::uint32_t>(rq.address);
  const std::uint64_t count = rq.count;
  const std::uint64_t s = FlashStart(f);
  const std::uint32_t trap_address = trap_.TrapAddress();
  const std::uint64_t range_end = std::uint64_t{a} + count;
  std::uint64_t done = 0;
  bool stopped = false;
  bool aborted = false;
  {
    JtagFrame frame(tap_, d_.log);
    d_.log.Append(Key::SendingFile);
    TrapSession trap(memory_, trap_, d_.log, ctx, r);
    if (!trap.ready()) aborted = true;
    int i = trap.ready() ? FlashBlockOf(f, a) : f.NumBlocks;
    int attempts = 0;  // failures of block i so far
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> readback;
    while (i < f.NumBlocks && done < count) {
      // Between blocks (and between the tries of one): never inside an erase-program-verify.
      if (ctx.stop.Requested()) {
        stopped = true;
        break;
      }
      const std::uint64_t block_start = s + f.block_offsets[static_cast<std::size_t>(i)];
      const std::uint64_t block_end = s + f.block_offsets[static_cast<std::size_t>(i) + 1];
      const std::uint64_t block_size = block_end - block_start;
      // The part of this block the range covers, and where it sits in the data.
      const std::uint64_t from = std::max<std::uint64_t>(block_start, a);
      const std::uint64_t to = std::min(block_end, range_end);
      const std::uint64_t chunk = to - from;
      const std::uint64_t data_at = from - a;
      const bool whole = from == block_start && to == block_end;
      d_.log.Append(Message::Raw(std::string(40, '-')));

      // The whole block as it must end up. A block covered in part is read first, so that the
      // bytes outside the range survive the erase. Whatever a read decides (the bytes kept, or
      // that the block holds the data already and is left alone) rests on two reads that agree:
      // a bit flipped on the cable would otherwise be written back, or left, under a success: the
      // verification compares with the block built from that read, and a block left is not verified.
      bool ok = true;
      bool skip = false;
      if (whole) {
        block.assign(rq.data + data_at, rq.data + data_at + chunk);
        if (!settings_.ForzarJtag) {
          d_.log.Append(Message(Key::CheckingAddress) + Hex8(block_start));
          // The second read only when the first says the block may be left: a block that differs
          // is written whole anyway.
          skip = ReadBack(static_cast<std::uint32_t>(block_start), block_size, readback) && readback == block &&
                 ReadBack(static_cast<std::uint32_t>(block_start), block_size, readback) && readback == block;
        }
      } else {
        d_.log.Append(Message(Key::CheckingAddress) + Hex8(block_start));
        ok = ReadBackTwice(static_cast<std::uint32_t>(block_start), block_size, readback);
        block = readback;
        if (ok) {
          std::copy_n(rq.data + data_at, chunk, block.begin() + static_cast<std::ptrdiff_t>(from - block_start));
          skip = !settings_.ForzarJtag && readback == block;
        }
      }
      if (skip) {
        d_.log.Append(Key::FlashBlockUnchanged);
        done += chunk;
        d_.display.progress = static_cast<std::int64_t>(rq.progress_offset + done);
        d_.display.Changed();
        ++i;
        attempts = 0;
        continue;
      }

      bool programmed = false;
      if (ok && trap_.EraseBlock(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(block_start), f.ErasureMode) &&
          trap_.ProgramFlash(static_cast<std::uint32_t>(block_start), static_cast<std::uint32_t>(s), trap_address,
                             block.data(), block_size, rq.progress_offset + done)) {
        done += chunk;
        programmed = true;
      }
      bool good = programmed;
      bool verification_failed = false;
      if (programmed && settings_.VerificarJtag) {
        d_.log.Append(Message(Key::VerifyingAddress) + Hex8(block_start));
        ctx.repaint.ShowProgressNow();
        good = ReadBack(static_cast<std::uint32_t>(block_start), block_size, readback) && readback == block;
        verification_failed = !good;
        if (good) {
          d_.log.Append(rq.variant == FlashVariant::Table ? Message(OwnText::TableVerificationPassed)
                                                          : Message(Key::VerificationPassed));
        }
      }
      if (good) {
        d_.display.progress = static_cast<std::int64_t>(rq.progress_offset + done);
        d_.display.Changed();
        ++i;
        attempts = 0;
        continue;
      }
      if (programmed) done -= chunk;
      ++attempts;
      BlockFailure question;
      question.chip = rq.chip;
      question.block_start = static_cast<std::uint32_t>(block_start);
      question.block_size = static_cast<std::uint32_t>(block_size);
      question.verification_failed = verification_failed;
      question.attempts = attempts;
      question.text = BlockFailureText(rq.variant, verification_failed);
      const AbortRetryIgnore answer = rq.on_block_failure == BlockFailurePolicy::Ask
                                          ? ctx.decisions.OnBlockFailure(question)
                                          : AnswerBlockFailure(rq.on_block_failure, attempts);
      if (answer == AbortRetryIgnore::Abort) {
        aborted = true;
        break;
      }
      if (answer == AbortRetryIgnore::Ignore) {
        done += chunk;
        r.ignored_blocks.push_back(static_cast<std::uint32_t>(block_start));
        ++i;
        attempts = 0;
      }
    }
  }
  r.done = done;
  if (stopped) {
    r.outcome = Outcome::Cancelled;
    r.first_not_done = a + done;
    const Message left = done == 0 ? Message(OwnText::FlashNothingWritten, {Hex8(a), Hex8(range_end - 1)})
                                   : Message(OwnText::FlashWrittenAndLeft, {Hex8(a), Hex8(a + done - 1),
                                                                            Hex8(a + done), Hex8(range_end - 1)});
    d_.log.Append(left);
    ReportError(ctx, r, left);
  } else if (aborted || done < count) {
    r.outcome = Outcome::Failed;
    r.first_not_done = a + done;
  } else if (!r.ignored_blocks.empty()) {
    r.outcome = Outcome::Short;
    r.first_not_done = std::max<std::uint64_t>(a, r.ignored_blocks.front());
  } else {
    r.outcome = Outcome::Done;
  }
  return r;
}

}  // namespace tevarro
