// SPDX-License-Identifier: GPL-3.0-or-later
// The folded driver, drain only when needed, against everything the simulated target demands and
// does: a block read it sends on after the PC gave it up, the PC's acknowledge of every byte it
// sends, the acknowledge packet before a write, late acknowledges, slow block reads, trap commands
// and a DCU start that take their polls, and polls that get no answer. End to end through the JTAG
// operations over the simulated cable, data compared byte for byte; drains and resends counted on
// the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "jtag_rig.h"
#include "wire_trace.h"

namespace tevarro {
namespace {

using testing::JtagRig;
using testing::WireRecorder;

// Packets of the PC's requests: a read is its command and four address bytes; a word write its
// length, four address and four value bytes.
constexpr int kReadPackets = 5;
constexpr int kWordPackets = 9;

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 53 + (i >> 8));
  return v;
}

// A rig whose cable is recorded.
struct RecordedRig : JtagRig {
  RecordedRig() { access.SetIo(recorder); }
  WireRecorder recorder{port};
};

TEST(KeepsSending, ABlockGivenUpHalfwayIsTakenOffTheLinkBeforeARequestGoesOut) {
  // The next block read of flash falls silent for `pause` clocks halfway, then sends the rest. The
  // start search waits out a shorter pause; past it the PC gives the block up, and the rest the
  // target then sends must be drained before a request goes out: the read's own second attempt
  // when it had skipped its drain, the next request when it had drained already. A pause longer
  // than the search and the drain together looks to the PC like a target gone quiet: the second
  // attempt goes out too early and fails, and nothing wrong is stored.
  struct Case {
    const char* name;
    int wait_start_bits;
    bool warm;  // a clean request went first, so the read skips its drain
    int pause;
    std::uint64_t done;      // bytes the read delivers
    int packets;             // data packets the PC sent for it
    bool sent_too_early;     // a request went out while the target was still sending
  };
  const Case cases[] = {
      {"a pause the search waits out", 64, true, 40, 0x300, 3 * kReadPackets, false},
      {"past the search, undrained: drained and sent once more", 64, true, 100, 0x300, 4 * kReadPackets, false},
      {"past the search, drained already: short; the next request drains", 64, false, 100, 0, kReadPackets, false},
      {"past the search and the drain", 64, true, 200, 0, 2 * kReadPackets, true},
      {"the default search, past it: drained and sent once more", 1024, true, 1500, 0x300, 4 * kReadPackets, false},
  };
  const std::uint32_t at = sim::kSimFlash1Base + 0x1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedRig rig;
    rig.settings.WStartBits = c.wait_start_bits;
    rig.service.tap.StartJtag(rig.log, rig.catalogue);
    std::uint32_t status = 0;
    if (c.warm) {
      ASSERT_TRUE(rig.service.link.ReadWord(0x3000, status));  // not flash: no pause yet
    }
    rig.target.faults.keeps_sending = c.pause;
    const std::size_t from = rig.recorder.edges.size();
    std::vector<std::uint8_t> buffer(0x300, 0xEE);
    EXPECT_EQ(rig.service.memory.ReadMemory(buffer, at, 0x300), c.done);
    EXPECT_EQ(rig.target.faults.keeps_sending, 0) << "the pause came";
    EXPECT_EQ(rig.recorder.PcDataPackets(from), c.packets);
    if (c.done == 0x300) {
      EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), rig.memories.flash1.begin() + 0x1000));
    } else {
      // What was stored of the block given up is the flash's, and nothing past it.
      const auto flash = rig.memories.flash1.begin() + 0x1000;
      const auto stored = std::mismatch(buffer.begin(), buffer.end(), flash).first - buffer.begin();
      EXPECT_TRUE(std::all_of(buffer.begin() + stored, buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
      EXPECT_LE(stored, 0x100);
    }
    EXPECT_EQ(rig.target.stats().ignored_packets > 0, c.sent_too_early);
    EXPECT_EQ(rig.target.stats().unacknowledged_sends > 0, c.sent_too_early)
        << "every byte the target sent before the request went out was acknowledged";
    // Whatever happened, the next request drains what is left and is answered.
    EXPECT_EQ(rig.service.link.link_known_idle(), c.done == 0x300);
    status = 0;
    EXPECT_TRUE(rig.service.link.ReadWord(0x3000, status));
    EXPECT_EQ(status, 0x00000004u);
    rig.service.tap.EndJtag(rig.log, rig.catalogue);
  }
}

TEST(TargetDemands, WritesAndReadsArriveWholeWhateverTheTargetTakesItsTimeOver) {
  // The target sends on only while the PC acknowledges every byte, takes a write only after the
  // PC's acknowledge packet and ignores what the PC sends while it is sending; none of that may
  // ever happen here. A write with a tail (a read-modify-write of its last word), a read back, a
  // read of flash, and the trap loaded with an EEPROM row written and read through it.
  struct Case {
    const char* name;
    std::function<void(sim::JtagTargetFaults&)> set;
  };
  const Case cases[] = {
      {"healthy", [](sim::JtagTargetFaults&) {}},
      {"acknowledges 69 clocks late", [](sim::JtagTargetFaults& f) { f.late_acknowledge = 69; }},
      {"block reads prepared for 2000 clocks", [](sim::JtagTargetFaults& f) { f.read_preparation = 2000; }},
      {"block reads answered at once", [](sim::JtagTargetFaults& f) { f.read_preparation = 0; }},
      {"every other block short", [](sim::JtagTargetFaults& f) { f.short_block_length = 0x40; }},
      {"a full block announced as 3", [](sim::JtagTargetFaults& f) { f.full_block_length_byte = 3; }},
      {"a second device in the chain", [](sim::JtagTargetFaults& f) { f.chain_two = true; }},
      {"slow DCU and trap", [](sim::JtagTargetFaults& f) {
         f.dcu_start_reads = 40;
         f.trap_polls = 30;
       }},
  };
  const std::uint32_t at = 0x40060000;
  const auto data = Pattern(0x1F3, 0x17);  // 496 bytes in two blocks, and a tail of 3
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JtagRig rig;
    c.set(rig.target.faults);
    EXPECT_EQ(rig.service.memory.WriteRam(data.data(), at, data.size()), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), rig.memories.ram.begin() + (at - sim::kSimRamBase)));

    std::vector<std::uint8_t> back(0x200);
    std::vector<std::uint8_t> flash(0x500);
    rig.service.tap.StartJtag(rig.log, rig.catalogue);
    EXPECT_GE(rig.service.memory.ReadMemory(back, at, data.size()), data.size());
    EXPECT_GE(rig.service.memory.ReadMemory(flash, sim::kSimFlash2Base + 0x2300, 0x500), 0x500u);
    rig.service.tap.EndJtag(rig.log, rig.catalogue);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    EXPECT_TRUE(std::equal(flash.begin(), flash.end(), rig.memories.flash2.begin() + 0x2300));

    std::array<std::uint8_t, 16> row{};
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(0xC0 + i);
    std::vector<std::uint8_t> row_back(256);
    EXPECT_TRUE(rig.WithTrap([&] {
      const std::uint32_t trap = rig.service.trap.TrapAddress();
      EXPECT_TRUE(rig.service.trap.WriteEeprom(row.data(), 0x230, row.size(), trap));
      EXPECT_GE(rig.service.trap.ReadEeprom(row_back, 0x230, row.size(), trap), 16);
    }));
    EXPECT_TRUE(std::equal(row.begin(), row.end(), rig.memories.eeprom.begin() + 0x230));
    EXPECT_TRUE(std::equal(row.begin(), row.end(), row_back.begin()));

    EXPECT_EQ(rig.target.stats().refused_writes, 0) << "every write came after its acknowledge packet";
    EXPECT_EQ(rig.target.stats().unacknowledged_sends, 0) << "every byte the target sent was acknowledged";
    EXPECT_EQ(rig.target.stats().ignored_packets, 0) << "nothing was sent while the target was sending";
    EXPECT_TRUE(rig.dialogs.shown.empty());
  }
}

TEST(SlowTrap, ACommandIsPolledUntilDoneAndOnlyItsFirstPollDrains) {
  // The command sets the routine to work, so the link's state is unknown after it and the first
  // poll drains; each later poll follows a clean one and goes straight out, and each is sent once.
  // polls 0: the healthy decoder's own few.
  struct Case {
    const char* name;
    bool eeprom_write;
    int polls;
    bool done;
    int polls_made;
  };
  const Case cases[] = {
      {"erase, done at the first poll", false, 1, true, 1},
      {"erase, healthy", false, 0, true, 6},
      {"erase, done at the bound", false, 1001, true, 1001},
      {"erase, never done by the bound", false, 1002, false, 1001},
      {"EEPROM write, healthy", true, 0, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedRig rig;
    rig.target.faults.trap_polls = c.polls;
    const std::array<std::uint8_t, 16> row = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    int searches = -1;
    int packets = -1;
    EXPECT_TRUE(rig.WithTrap([&] {
      const std::size_t from = rig.recorder.edges.size();
      const bool done = c.eeprom_write
                            ? rig.service.trap.WriteEeprom(row.data(), 0x40, row.size(), rig.service.trap.TrapAddress())
                            : rig.service.trap.EraseChip(sim::kSimFlash2Base);
      EXPECT_EQ(done, c.done);
      searches = rig.recorder.QuietSearches(from, rig.settings.WStartBits);
      packets = rig.recorder.PcDataPackets(from);
    }));
    EXPECT_EQ(rig.target.stats().trap_polls, c.polls_made);
    EXPECT_EQ(searches, 1) << "the first poll's drain, and no other";
    // Erase chip: a parameter word and the command word. EEPROM write: the row staged as one
    // block write (its length, address and 16 bytes), four parameter words and the command word.
    const int words = c.eeprom_write ? (1 + 4 + 16) + 5 * kWordPackets : 2 * kWordPackets;
    EXPECT_EQ(packets, words + c.polls_made * kReadPackets);
  }
}

TEST(SlowDcu, TheControlWordIsReReadUpToItsBoundWithoutADrain) {
  // The first read after the start, then up to 100 re-reads. The trap's load follows the DCU
  // status read that drained the link, and each of its requests follows a clean one.
  struct Case {
    int reads;  // the read at which the control word shows the routine running
    bool loads;
    int reads_made;
  };
  for (const Case& c : {Case{1, true, 1}, Case{3, true, 3}, Case{101, true, 101}, Case{102, false, 101}}) {
    SCOPED_TRACE(c.reads);
    RecordedRig rig;
    rig.target.faults.dcu_start_reads = c.reads;
    rig.service.tap.StartJtag(rig.log, rig.catalogue);
    std::uint32_t status = 0;
    ASSERT_TRUE(rig.service.memory.ReadWord(0x3000, status));
    const std::size_t from = rig.recorder.edges.size();
    EXPECT_EQ(rig.service.trap.LoadTrap(rig.service.trap.TrapAddress()), c.loads);
    EXPECT_EQ(rig.recorder.QuietSearches(from, rig.settings.WStartBits), 0);
    rig.service.tap.EndJtag(rig.log, rig.catalogue);
    EXPECT_EQ(rig.target.stats().dcu_control_reads, c.reads_made);
    EXPECT_EQ(rig.service.trap_state.TrapLoaded, c.loads);
  }
}

TEST(TrapPollNoAnswer, ACommandFailsWithinItsBoundAndTheNextRequestDrains) {
  // Every poll goes unanswered: each fails after its drain and its wait for the length byte, is
  // not sent again (it had drained), and leaves the link's state unknown for the next.
  RecordedRig rig;
  rig.target.faults.trap_poll_no_answer = true;
  const int search = rig.settings.WStartBits;
  EXPECT_TRUE(rig.WithTrap([&] {
    const std::size_t from = rig.recorder.edges.size();
    const std::uint64_t clocks = rig.target.stats().clocks;
    EXPECT_FALSE(rig.service.trap.EraseChip(sim::kSimFlash2Base));
    EXPECT_EQ(rig.target.stats().trap_polls, 1001);
    EXPECT_EQ(rig.recorder.PcDataPackets(from), 2 * kWordPackets + 1001 * kReadPackets);
    EXPECT_EQ(rig.recorder.QuietSearches(from, search), 2 * 1001) << "each poll's drain and its wait";
    // Bounded: per poll a drain, a wait, and five bytes of at most 12 clocks and the acknowledge's
    // 64-clock wait each; the two word writes before.
    const std::uint64_t bound = 1001ull * (2 * search + kReadPackets * (12 + 64)) + 2 * kWordPackets * (12 + 64);
    EXPECT_LE(rig.target.stats().clocks - clocks, bound);

    EXPECT_FALSE(rig.service.link.link_known_idle());
    rig.target.faults.trap_poll_no_answer = false;
    const std::size_t next = rig.recorder.edges.size();
    std::uint32_t status = 0;
    EXPECT_TRUE(rig.service.memory.ReadWord(0x3000, status));
    EXPECT_EQ(status, 0x00000004u);
    EXPECT_EQ(rig.recorder.SampledIdleBeforeFirstPacket(next), search);
  }));
}

}  // namespace
}  // namespace tevarro
