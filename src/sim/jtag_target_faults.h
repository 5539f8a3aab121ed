// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated JTAG target's switches and counters. Time is counted in TCK clocks and link
// requests, never in wall time, so every run of a test sees the same target.
#include <cstdint>

namespace tevarro::sim {

enum class JtagProcessor { Sti5510, Sti5512, Unknown, None };

// How the target behaves; the defaults are those of a healthy decoder, which already takes its
// time (a block read is prepared for a while, the DCU and the trap need a few reads to finish).
struct JtagTargetFaults {
  // Compared with a default-made one to tell which part of the decoder a switch reaches.
  friend bool operator==(const JtagTargetFaults&, const JtagTargetFaults&) = default;
  JtagProcessor processor = JtagProcessor::Sti5510;  // None: nothing drives TDO (it floats high)
  bool tdo_stuck_high = false;      // TDO reads 1 whatever the target does
  bool tdo_stuck_low = false;       // TDO reads 0 whatever the target does
  bool tdo_unstable = false;        // TDO reads come back flipped now and then (seeded: every run alike)
  bool chain_two = false;           // a second device (4-bit IR, bypass only) sits between the processor and TDO
  int dropped_acknowledges = 0;     // the next N data packets from the PC are neither acknowledged nor taken
  int late_acknowledge = 0;         // each data packet from the PC is acknowledged N clocks later than usual
  int keeps_sending = 0;            // when N > 0: the next block read of flash falls silent for N clocks
                                    // halfway through, then sends the rest of the block
  bool sending_at_drain = false;    // the target never stops sending, so every drain gives up
  // Clocks before a block read is answered, acknowledging every 32 while it lasts. A short wait by
  // default, so that the PC's start search always runs; longer ones (slow-reads) need the search
  // to start again on each acknowledge.
  int read_preparation = 24;
  int dcu_start_reads = 3;          // the control word reads "running" only at the Nth read after the start
  int trap_polls = 0;               // N > 0: every trap command reports done at its Nth status poll
                                    // (0: each command's own few polls)
  bool trap_poll_no_answer = false;  // status polls of a running trap command get no answer at all
  bool dcu_no_answer = false;       // the DCU takes every request and answers no block read at all
  bool trap_never_completes = false;  // trap commands are taken but never report done
  int failing_erases = 0;           // the next N block erases leave the block as it was and never finish
  int bit_flips_on_read = 0;        // the next N block reads of flash come back with one bit flipped
  int short_block_length = 0;       // when not 0, every other read block is answered with this length
  std::uint8_t full_block_length_byte = 0;  // the length byte of a full block (0..3 all mean 256)
};

// What the target counted, for tests and benchmarks.
struct JtagTargetStats {
  std::uint64_t clocks = 0;          // TCK rising edges
  std::uint64_t link_bytes_in = 0;   // data bytes taken from the PC
  std::uint64_t link_bytes_out = 0;  // data bytes sent to the PC
  int trap_commands = 0;             // commands the trap started
  int block_erases = 0;              // block erases the trap carried out
  int trap_loads = 0;                // DCU starts with a valid routine installed
  int trap_polls = 0;                // status reads of a running trap command
  int dcu_control_reads = 0;         // reads of the control word while the start was pending
  int unacknowledged_sends = 0;      // answers cut short because the PC did not acknowledge a byte
  int refused_writes = 0;            // writes that came without the PC's acknowledge packet first
  int ignored_packets = 0;           // data packets the PC sent while the target was still sending
};

}  // namespace tevarro::sim
