// SPDX-License-Identifier: GPL-3.0-or-later
// The fault switches by name, as both programs take them from --fault.
#include <gtest/gtest.h>

#include <set>

#include "sim/fault_switches.h"

namespace tevarro::sim {
namespace {

// All the switches are applied to one SimulatorFaults before anything is checked, so a switch that
// cleared or overwrote another's field would show up in the expectations below.
TEST(FaultSwitches, EachNameSetsItsSwitch) {
  SimulatorFaults all;
  std::string error;
  for (const char* fault_text : {"no-reply", "error-replies:3", "garbage", "no-carriage-return", "parallel-port-bad",
                           "split:4", "split-delay:250", "ignore-negotiation", "select-high-at-phase6",
                           "data-available", "stuck-busy", "busy-reads:2", "ack-low-at:0", "ack-low-at:7",
                           "ack-low-repeats:3", "paper-error-stuck", "wrong-byte-sum", "jtag-unknown-cpu",
                           "tdo-stuck-high", "tdo-stuck-low", "dropped-acknowledges:2", "sending-at-drain",
                           "trap-never-completes", "failing-erases:1", "bit-flips-on-read:4", "short-block-length:16",
                           "tdo-unstable", "jtag-chain-two", "late-acknowledge:69", "keeps-sending:100",
                           "dcu-slow:100", "trap-slow:1001", "trap-poll-no-answer", "slow-reads:96",
                           "lpt-dead", "dcu-no-answer"}) {
    // A failed expectation does not end the loop, so one run reports each spec that was refused,
    // with its error text.
    EXPECT_TRUE(ApplyFaultSwitch(fault_text, all, error)) << fault_text << ": " << error;
  }
  const ServiceMonitorFaults& f = all.monitor;
  EXPECT_TRUE(f.no_reply && f.garbage && f.drop_carriage_return && f.parallel_port_bad);
  EXPECT_EQ(f.error_replies, 3);
  EXPECT_EQ(f.split_chunks, 4);
  EXPECT_EQ(f.split_delay_ms, 250);
  const BootLoaderFaults& b = all.boot_loader;
  EXPECT_TRUE(b.ignore_negotiation && b.select_high_at_phase6 && b.report_data_available && b.stuck_busy &&
              b.paper_error_stuck && b.wrong_byte_sum);
  EXPECT_EQ(b.busy_reads, 2);
  // The list gives ack-low-at twice, with 0 and with 7. The values gather in a set, so a repeated
  // switch adds a position instead of replacing the earlier one, and 0 is a valid position.
  EXPECT_EQ(b.ack_low_at, (std::set<std::uint64_t>{0, 7}));
  EXPECT_EQ(b.ack_low_repeats, 3);
  const JtagTargetFaults& j = all.jtag;
  EXPECT_EQ(j.processor, JtagProcessor::Unknown);
  // Contradictory switches such as tdo-stuck-high and tdo-stuck-low can be set together: applying
  // one does not clear the other.
  EXPECT_TRUE(j.tdo_stuck_high && j.tdo_stuck_low && j.sending_at_drain && j.trap_never_completes);
  EXPECT_TRUE(j.tdo_unstable && j.chain_two && j.trap_poll_no_answer && j.dcu_no_answer);
  EXPECT_TRUE(all.port.dead);
  EXPECT_EQ(j.late_acknowledge, 69);
  EXPECT_EQ(j.keeps_sending, 100);
  // Some fields are named differently from their switches: dcu-slow:100 ends up here,
  // trap-slow:1001 in trap_polls and slow-reads:96 in read_preparation.
  EXPECT_EQ(j.dcu_start_reads, 100);
  EXPECT_EQ(j.trap_polls, 1001);
  EXPECT_EQ(j.dropped_acknowledges, 2);
  EXPECT_EQ(j.failing_erases, 1);
  EXPECT_EQ(j.bit_flips_on_read, 4);
  EXPECT_EQ(j.short_block_length, 16);
  EXPECT_EQ(j.read_preparation, 96);
  EXPECT_EQ(FaultSwitches().size(), 37u) << "a new switch needs its name here and in the help";
}

TEST(FaultSwitches, WrongSpecsSayWhy) {
  // Each spec is paired with a fragment its error must contain. A missing or non-numeric value
  // gives "takes :N", while a number below the minimum, even a negative one, gives the range:
  // split starts at 1, ack-low-at at 0.
  const std::pair<const char*, const char*> cases[] = {
      {"nosuch", "no fault named 'nosuch'"},   {"split", "takes :N"},         {"split:0", "from 1 to"},
      {"split:x", "takes :N"},                 {"garbage:2", "takes no number"}, {"error-replies:-1", "from 1 to"},
      {"ack-low-at:-1", "from 0 to"},
  };
  for (const auto& [fault_text, why] : cases) {
    // Fresh objects for each case, so an error left by the previous spec cannot satisfy this one.
    SimulatorFaults f;
    std::string error;
    EXPECT_FALSE(ApplyFaultSwitch(fault_text, f, error)) << fault_text;
    EXPECT_NE(error.find(why), std::string::npos) << fault_text << ": " << error;
  }
}

}  // namespace
}  // namespace tevarro::sim
