// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The input of fuzz_jtag_flash, shared with the seed maker: one flash operation (programming, chip
// erase by one command or block by block, a receive) on a chip whose chip file the input brings,
// against the simulated JTAG target with the fault switches the input picks.
//
//   byte 0   bits 0-1 the operation, bit 2 the chip (0: flash 1), bit 3 verification (a receive:
//            read twice), bit 4 force, bits 5-6 the answer to a failing block (asked, Abort,
//            Retry, Ignore), bit 7 a chip start that puts the chip past the top of the address
//            space
//   byte 1   failing erases (bits 0-1: 0, 0, 1, 2), bit flips on read (bits 2-3), bit 4 trap polls left
//            unanswered, bit 5 trap commands never done, bit 6 the target never stops sending,
//            bit 7 no target at all
//   byte 2   late acknowledge (bits 0-2), dropped acknowledges (bits 3-4), keeps sending (bits 5-7)
//   byte 3   read preparation (bits 0-1), trap polls to done (bits 2-3), DCU start reads (bit 4),
//            short blocks (bits 5-6), bit 7 full blocks announced with length byte 3
//   byte 4   the safe point a stop comes at (0: none)
//   byte 5   the answers to the failing-block questions, two bits each, the first in bits 0-1
//   byte 6   the chips' contents before: bit 0 erased, the rest the pattern's seed
//   bytes 7-8   the range's start, signed, from the chip's first block (little-endian)
//   bytes 9-10  the range's length
//   then     the chip file's section body up to a zero byte (its "[CHIP]" line is given), then the
//            data: the bytes the chip holds at each address of the range, each XORed with the
//            next of these bytes in turn (none: a fixed pattern instead)
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jtag/jtag_requests.h"
#include "sim/jtag_target_faults.h"

namespace tevarro::fuzz {

enum class FlashOp : std::uint8_t { Program, EraseChip, EraseBlocks, Receive };

inline constexpr std::size_t kFlashCaseHeader = 11;

struct FlashCase {
  FlashOp op = FlashOp::Program;
  int chip = 1;
  bool verify = false;  // a receive: read twice
  bool force = false;
  BlockFailurePolicy policy = BlockFailurePolicy::Abort;
  bool past_top = false;
  sim::JtagTargetFaults faults;
  int stop_at = 0;
  std::uint8_t answers = 0;
  std::uint8_t contents = 0;
  int start = 0;
  int length = 0;
  std::string chip_file;  // the section body
  std::span<const std::uint8_t> mask;
};

// The faults are chosen from a few values each: the healthy one, values that the host's bounds
// still cover, and ones just past them.
// A failing erase is the dearest fault: its command never reports done, and each of the
// thousand polls before the host gives up is a whole block read (some 3300 clocks).
inline constexpr std::array<int, 4> kFailingErases = {0, 0, 1, 2};
inline constexpr std::array<int, 8> kLateAcknowledges = {0, 0, 1, 3, 20, 60, 63, 70};
inline constexpr std::array<int, 8> kKeepsSending = {0, 0, 0, 1, 30, 63, 64, 200};
inline constexpr std::array<int, 4> kReadPreparations = {24, 0, 2, 300};
inline constexpr std::array<int, 4> kTrapPolls = {0, 1, 12, 60};
inline constexpr std::array<int, 4> kShortBlocks = {0, 4, 8, 252};
inline constexpr std::array<BlockFailurePolicy, 4> kPolicies = {BlockFailurePolicy::Ask, BlockFailurePolicy::Abort,
                                                               BlockFailurePolicy::Retry, BlockFailurePolicy::Ignore};

// false when the input is too short to be a case.
inline bool DecodeFlashCase(const std::uint8_t* data, std::size_t size, FlashCase& c) {
  if (size < kFlashCaseHeader) return false;
  const std::uint8_t b0 = data[0], b1 = data[1], b2 = data[2], b3 = data[3];
  c.op = static_cast<FlashOp>(b0 & 3);
  c.chip = (b0 & 4) != 0 ? 2 : 1;
  c.verify = (b0 & 8) != 0;
  c.force = (b0 & 16) != 0;
  c.policy = kPolicies[(b0 >> 5) & 3];
  c.past_top = (b0 & 128) != 0;

  sim::JtagTargetFaults& f = c.faults;
  f = sim::JtagTargetFaults{};
  f.failing_erases = kFailingErases[b1 & 3];
  f.bit_flips_on_read = (b1 >> 2) & 3;
  f.trap_poll_no_answer = (b1 & 16) != 0;
  f.trap_never_completes = (b1 & 32) != 0;
  f.sending_at_drain = (b1 & 64) != 0;
  if ((b1 & 128) != 0) f.processor = sim::JtagProcessor::None;
  f.late_acknowledge = kLateAcknowledges[b2 & 7];
  f.dropped_acknowledges = (b2 >> 3) & 3;
  f.keeps_sending = kKeepsSending[b2 >> 5];
  f.read_preparation = kReadPreparations[b3 & 3];
  f.trap_polls = kTrapPolls[(b3 >> 2) & 3];
  f.dcu_start_reads = (b3 & 16) != 0 ? 40 : 3;
  f.short_block_length = kShortBlocks[(b3 >> 5) & 3];
  f.full_block_length_byte = (b3 & 128) != 0 ? 3 : 0;

  c.stop_at = data[4];
  c.answers = data[5];
  c.contents = data[6];
  c.start = static_cast<std::int16_t>(data[7] | data[8] << 8);
  c.length = data[9] | data[10] << 8;
  std::size_t at = kFlashCaseHeader;
  const std::size_t text = at;
  while (at < size && data[at] != 0) ++at;
  c.chip_file.assign(reinterpret_cast<const char*>(data + text), at - text);
  if (at < size) ++at;
  c.mask = std::span<const std::uint8_t>(data + at, size - at);
  return true;
}

// The seed maker's side: the header bytes of a case (the faults given as the header bits).
struct FlashCaseBytes {
  std::uint8_t op_bits = 0;
  std::uint8_t faults1 = 0;
  std::uint8_t faults2 = 0;
  std::uint8_t faults3 = 0;
  std::uint8_t stop_at = 0;
  std::uint8_t answers = 0;
  std::uint8_t contents = 0;
  int start = 0;
  int length = 0;
  std::string chip_file;
  std::vector<std::uint8_t> mask;
};

inline std::vector<std::uint8_t> EncodeFlashCase(const FlashCaseBytes& c) {
  std::vector<std::uint8_t> out = {c.op_bits, c.faults1, c.faults2, c.faults3, c.stop_at, c.answers, c.contents,
                                   static_cast<std::uint8_t>(c.start & 0xFF), static_cast<std::uint8_t>((c.start >> 8) & 0xFF),
                                   static_cast<std::uint8_t>(c.length & 0xFF), static_cast<std::uint8_t>((c.length >> 8) & 0xFF)};
  out.insert(out.end(), c.chip_file.begin(), c.chip_file.end());
  out.push_back(0);
  out.insert(out.end(), c.mask.begin(), c.mask.end());
  return out;
}

}  // namespace tevarro::fuzz
