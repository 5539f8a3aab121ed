// SPDX-License-Identifier: GPL-3.0-or-later
// The JTAG questions that change nothing on the decoder, against the simulated target under its
// switches: what they read, and that the decoder's memories and the port's lines stay as they
// were.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "jtag/jtag_checks.h"
#include "jtag_rig.h"

namespace tevarro::testing {
namespace {

struct JtagChecksRig : JtagRig {
  JtagChecks checks{service, log};
};

TEST(JtagChecks, SixteenIdentificationReadsUnderEachSwitch) {
  struct Case {
    const char* name;
    std::function<void(sim::JtagTargetFaults&)> fault;
    std::set<std::uint32_t> codes;  // every code seen; one code when the reads agree
  };
  const Case cases[] = {
      {"healthy", [](auto&) {}, {0x2D4CD041}},
      {"sti5512", [](auto& f) { f.processor = sim::JtagProcessor::Sti5512; }, {0x5D406041}},
      {"tdo stuck high", [](auto& f) { f.tdo_stuck_high = true; }, {0xFFFFFFFF}},
      {"no target", [](auto& f) { f.processor = sim::JtagProcessor::None; }, {0xFFFFFFFF}},
      {"tdo stuck low", [](auto& f) { f.tdo_stuck_low = true; }, {0x00000000}},
      // The second device's bypass bit comes first: the code arrives one place up.
      {"chain of two", [](auto& f) { f.chain_two = true; }, {0x2D4CD041u << 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JtagChecksRig rig;
    c.fault(rig.target.faults);
    const IdcodeSampleResult r = rig.checks.SampleIdcodes({}, rig.ctx);
    EXPECT_EQ(r.outcome, Outcome::Done);
    ASSERT_EQ(r.codes.size(), 16u);
    EXPECT_EQ(std::set<std::uint32_t>(r.codes.begin(), r.codes.end()), c.codes);
    EXPECT_FALSE(rig.target.trap_running());
    EXPECT_FALSE(rig.busy.Held());
  }
  JtagChecksRig unstable;
  unstable.target.faults.tdo_unstable = true;
  const IdcodeSampleResult r = unstable.checks.SampleIdcodes({}, unstable.ctx);
  EXPECT_GT(std::set<std::uint32_t>(r.codes.begin(), r.codes.end()).size(), 1u);
}

TEST(JtagChecks, TheChainIsCountedThroughBypass) {
  struct Case {
    const char* name;
    std::function<void(sim::JtagTargetFaults&)> fault;
    ChainFinding finding;
    int devices;
  };
  const Case cases[] = {
      {"healthy", [](auto&) {}, ChainFinding::Counted, 1},
      {"chain of two", [](auto& f) { f.chain_two = true; }, ChainFinding::Counted, 2},
      {"tdo stuck high", [](auto& f) { f.tdo_stuck_high = true; }, ChainFinding::TdoHigh, 0},
      {"no target", [](auto& f) { f.processor = sim::JtagProcessor::None; }, ChainFinding::TdoHigh, 0},
      {"tdo stuck low", [](auto& f) { f.tdo_stuck_low = true; }, ChainFinding::MarkerLost, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JtagChecksRig rig;
    c.fault(rig.target.faults);
    const ChainCountResult r = rig.checks.CountChainDevices({}, rig.ctx);
    EXPECT_EQ(r.finding, c.finding);
    EXPECT_EQ(r.devices, c.devices);
    EXPECT_EQ(r.ok(), c.finding == ChainFinding::Counted);
    // Left with the identification register selected: the next operation reads the processor.
    if (c.finding == ChainFinding::Counted) {
      EXPECT_EQ(rig.Identify().idcode, c.devices == 1 ? 0x2D4CD041u : 0x5A99A082u);
    }
  }
}

TEST(JtagChecks, TheDebugLinkIsAskedForTheDcuStatusWord) {
  JtagChecksRig healthy;
  const LinkProbeResult ok = healthy.checks.ProbeDebugLink({}, healthy.ctx);
  EXPECT_TRUE(ok.ok());
  EXPECT_TRUE(ok.status.has_value());
  EXPECT_EQ(healthy.target.stats().refused_writes, 0);

  for (auto fault : {+[](sim::JtagTargetFaults& f) { f.dcu_no_answer = true; },
                     +[](sim::JtagTargetFaults& f) { f.sending_at_drain = true; }}) {
    JtagChecksRig rig;
    fault(rig.target.faults);
    const LinkProbeResult r = rig.checks.ProbeDebugLink({}, rig.ctx);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_FALSE(r.status.has_value());
    // The DCU reset line is let go however the read ended.
    EXPECT_FALSE(rig.service.tap.dcu_reset());
  }
}

// None of the three writes anything: the memories, the flash chips and the trap are as before,
// and the link carried no write request.
TEST(JtagChecks, NothingIsWrittenToTheDecoder) {
  JtagChecksRig rig;
  const sim::DecoderMemories before = rig.memories;
  rig.checks.SampleIdcodes({}, rig.ctx);
  rig.checks.CountChainDevices({}, rig.ctx);
  rig.checks.ProbeDebugLink({}, rig.ctx);
  EXPECT_TRUE(rig.memories.eeprom == before.eeprom);
  EXPECT_TRUE(rig.memories.flash1 == before.flash1);
  EXPECT_TRUE(rig.memories.flash2 == before.flash2);
  EXPECT_TRUE(rig.memories.ram == before.ram);
  EXPECT_FALSE(rig.target.trap_running());
  EXPECT_EQ(rig.target.stats().trap_loads, 0);
  EXPECT_EQ(rig.target.stats().link_bytes_in, 5u) << "one read request: its byte and its address";
}

TEST(JtagChecks, EachHoldsTheTokenWithinTheJobThatRunsItAndNoOtherwise) {
  JtagChecksRig rig;
  ASSERT_TRUE(rig.busy.TryTake(BusyOwner::Doctor));
  EXPECT_FALSE(rig.checks.SampleIdcodes({}, rig.ctx).ok());
  EXPECT_EQ(rig.dialogs.shown.size(), 1u);
  IdcodeSampleRequest within;
  within.within = BusyOwner::Doctor;
  EXPECT_TRUE(rig.checks.SampleIdcodes(within, rig.ctx).ok());
  ChainCountRequest chain;
  chain.within = BusyOwner::Doctor;
  EXPECT_TRUE(rig.checks.CountChainDevices(chain, rig.ctx).ok());
  LinkProbeRequest link;
  link.within = BusyOwner::Doctor;
  EXPECT_TRUE(rig.checks.ProbeDebugLink(link, rig.ctx).ok());
  EXPECT_TRUE(rig.busy.HeldBy(BusyOwner::Doctor));
  EXPECT_EQ(rig.busy.current(), BusyOwner::Doctor);
  rig.busy.Release(BusyOwner::Doctor);
}

}  // namespace
}  // namespace tevarro::testing
