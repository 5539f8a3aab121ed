// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's exact port accesses for the identification, one link byte each way, a block read
// request, a block write and a block read whose acknowledges come late (up to the wait's bound and
// one past it) and a trap command polled until done, held against the reference sequence (three writes a clock, every
// sample taken, a drain before every request) folded as the driver documents (one write per clock
// edge, no sample that cannot change a result, TCK down at the end of each sequence); and what the
// target sees at every rising edge (TMS, TDI, the reset line, the TDO it answers with), which must
// be the same for both.
#include <gtest/gtest.h>

#include <functional>

#include "jtag_rig.h"
#include "wire_trace.h"

namespace tevarro {
namespace {

using testing::Access;
using testing::ReferenceCable;
using testing::Fold;
using testing::JtagRig;
using testing::WireRecorder;

// Short searches keep the traces readable; above the 32 clocks between the keep-alive
// acknowledges of a target preparing a block read, which restart the search.
constexpr int kWaitStartBits = 40;

// A rig with a recorder between the driver and the simulated cable.
struct RecordedRig {
  RecordedRig() {
    rig.settings.WStartBits = kWaitStartBits;
    rig.access.SetIo(recorder);
  }
  JtagRig rig;
  WireRecorder recorder{rig.port};
};

struct GoldenCase {
  const char* name;
  // Unrecorded steps both rigs take first, through the driver (the trap loaded, say).
  std::function<void(JtagRig&)> before;
  // Where the reference sequence carries on after them: the value last written (link mode on).
  std::optional<std::uint8_t> continue_from;
  std::function<void(JtagRig&)> driver;
  std::function<void(ReferenceCable&)> reference;
};

const std::vector<std::uint8_t> kEight = {0x5A, 0x00, 0xFF, 0x81, 0x7E, 0x01, 0x80, 0xC3};

void TrapLoaded(JtagRig& rig) {
  rig.service.tap.StartJtag(rig.log, rig.catalogue);
  std::uint32_t status = 0;
  ASSERT_TRUE(rig.service.memory.ReadWord(0x3000, status));
  ASSERT_TRUE(rig.service.trap.LoadTrap(rig.service.trap.TrapAddress()));
}

const GoldenCase kCases[] = {
    {"identification", nullptr, std::nullopt,
     [](JtagRig& r) {
       r.service.tap.StartJtag(r.log, r.catalogue);
       EXPECT_EQ(r.service.tap.ReadIdcode(), 0x2D4CD041u);
       r.service.tap.EndJtag(r.log, r.catalogue);
     },
     [](ReferenceCable& d) {
       d.StartJtag();
       EXPECT_EQ(d.ReadIdcode(), 0x2D4CD041u);
       d.EndJtag();
     }},
    {"one byte to the target", nullptr, std::nullopt,
     [](JtagRig& r) {
       r.service.tap.StartJtag(r.log, r.catalogue);
       r.service.link.EnterLinkMode();
       EXPECT_TRUE(r.service.link.LinkSendByte(0xA5));  // acknowledged, and no request
       r.service.tap.EndJtag(r.log, r.catalogue);
     },
     [](ReferenceCable& d) {
       d.StartJtag();
       d.EnterLinkMode();
       EXPECT_TRUE(d.SendByte(0xA5));
       d.EndJtag();
     }},
    {"one byte from the target", nullptr, std::nullopt,
     [](JtagRig& r) {
       r.service.tap.StartJtag(r.log, r.catalogue);
       r.service.link.EnterLinkMode();
       EXPECT_TRUE(r.service.link.LinkSendByte(0x01));
       EXPECT_TRUE(r.service.link.LinkSendWord(0x3000));
       std::uint8_t length = 0xEE;
       EXPECT_TRUE(r.service.link.LinkReceiveByte(length));  // the block's length byte
       EXPECT_EQ(length, 0);
       r.service.tap.EndJtag(r.log, r.catalogue);
     },
     [](ReferenceCable& d) {
       d.StartJtag();
       d.EnterLinkMode();
       EXPECT_TRUE(d.SendByte(0x01));
       EXPECT_TRUE(d.SendWord(0x3000));
       std::uint8_t length = 0xEE;
       EXPECT_TRUE(d.ReceiveByte(length));
       d.EndJtag();
     }},
    {"block read request", nullptr, std::nullopt,
     [](JtagRig& r) {
       r.service.tap.StartJtag(r.log, r.catalogue);
       std::vector<std::uint8_t> block(256);
       EXPECT_EQ(r.service.link.ReadBlock(sim::kSimFlash1Base, block), 256);
       EXPECT_TRUE(std::equal(block.begin(), block.end(), r.memories.flash1.begin()));
       r.service.tap.EndJtag(r.log, r.catalogue);
     },
     [](ReferenceCable& d) {
       d.StartJtag();
       std::vector<std::uint8_t> block;
       EXPECT_EQ(d.ReadBlock(sim::kSimFlash1Base, block), 256);
       d.EndJtag();
     }},
    // Late acknowledges: the data bits are all sampled, then the wait of up to 64 clocks runs
    // until the acknowledge shows; 69 clocks late is the last it catches, 70 the first it misses.
    {"block write acknowledged 20 clocks late", [](JtagRig& r) { r.target.faults.late_acknowledge = 20; },
     std::nullopt,
     [](JtagRig& r) {
       r.service.tap.StartJtag(r.log, r.catalogue);
       EXPECT_EQ(r.service.link.WriteBlock(0x40060000, kEight.data(), 8), 8);
       r.service.tap.EndJtag(r.log, r.catalogue);
       EXPECT_TRUE(std::equal(kEight.begin(), kEight.end(), r.memories.ram.begin() + 0x60000));
     },
     [](ReferenceCable& d) {
       d.StartJtag();
       EXPECT_EQ(d.WriteBlock(0x40060000, kEight), 8);
       d.EndJtag();
     }},
    {"block read request acknowledged 69 clocks late", [](JtagRig& r) { r.target.faults.late_acknowledge = 69; },
     std::nullopt,
     [](JtagRig& r) {
       r.service.tap.StartJtag(r.log, r.catalogue);
       std::vector<std::uint8_t> block(256);
       EXPECT_EQ(r.service.link.ReadBlock(sim::kSimFlash1Base + 0x100, block), 256);
       EXPECT_TRUE(std::equal(block.begin(), block.end(), r.memories.flash1.begin() + 0x100));
       r.service.tap.EndJtag(r.log, r.catalogue);
     },
     [](ReferenceCable& d) {
       d.StartJtag();
       std::vector<std::uint8_t> block;
       EXPECT_EQ(d.ReadBlock(sim::kSimFlash1Base + 0x100, block), 256);
       d.EndJtag();
     }},
    {"block read request acknowledged 70 clocks late", [](JtagRig& r) { r.target.faults.late_acknowledge = 70; },
     std::nullopt,
     [](JtagRig& r) {
       r.service.tap.StartJtag(r.log, r.catalogue);
       std::vector<std::uint8_t> block(256);
       EXPECT_EQ(r.service.link.ReadBlock(sim::kSimFlash1Base + 0x100, block), 0);
       r.service.tap.EndJtag(r.log, r.catalogue);
     },
     [](ReferenceCable& d) {
       d.StartJtag();
       std::vector<std::uint8_t> block;
       EXPECT_EQ(d.ReadBlock(sim::kSimFlash1Base + 0x100, block), 0);
       d.EndJtag();
     }},
    {"trap command", TrapLoaded, std::uint8_t{0x08},
     [](JtagRig& r) {
       EXPECT_TRUE(r.service.trap.EraseChip(sim::kSimFlash2Base));
       r.service.tap.EndJtag(r.log, r.catalogue);
     },
     [](ReferenceCable& d) {
       // Erase chip: its parameter word, the command word, then polls of the command word until
       // it reads done. After the trap's load ended cleanly the words go straight out; the
       // command sets the routine to work, so the first poll drains and the later ones do not.
       const std::uint32_t t = sim::kSimCommandBlock;
       EXPECT_TRUE(d.WriteWord(t + 16, sim::kSimFlash2Base, false));
       EXPECT_TRUE(d.WriteWord(t, 0x400, false));
       std::uint32_t status = 0;
       int polls = 0;
       for (bool done = false; !done && polls <= 1000; ++polls) done = d.ReadWord(t, status, polls == 0) && (status & 1u) != 0;
       EXPECT_EQ(status & 1u, 1u);
       EXPECT_GT(polls, 1) << "the erase takes the target a few polls";
       d.EndJtag();
     }},
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, TheDriverSendsTheFoldedReferenceSequenceAndTheTargetSeesTheSameEdges) {
  const GoldenCase& c = GetParam();
  RecordedRig driver;
  RecordedRig reference;
  for (RecordedRig* r : {&driver, &reference}) {
    r->recorder.recording = false;
    if (c.before) c.before(r->rig);
    r->recorder.recording = true;
    r->recorder.Clear();
  }
  c.driver(driver.rig);
  ReferenceCable cable(reference.recorder, kWaitStartBits);
  if (c.continue_from) cable.ContinueFrom(*c.continue_from, true, true);
  c.reference(cable);

  // The driver's accesses are the reference ones, folded.
  EXPECT_EQ(driver.recorder.accesses, Fold(cable.clocks, c.continue_from));
  // Fewer accesses, the same wire: levels and answers at every rising edge.
  EXPECT_LT(driver.recorder.accesses.size(), reference.recorder.accesses.size());
  ASSERT_EQ(driver.recorder.edges.size(), reference.recorder.edges.size());
  EXPECT_TRUE(driver.recorder.edges == reference.recorder.edges);
  // Both targets end in the same state: the same memories.
  EXPECT_EQ(driver.rig.memories.flash2, reference.rig.memories.flash2);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Golden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// The opening frame, byte for byte: the reset line low, then high, each with one clock of TMS 0
// and TCK left low; the TAP reset (five clocks of TMS 1, one of TMS 0), TCK down for the pause.
// In the reference sequence each clock ends with its own TCK-low write and a change of TMS takes a
// write of its own: 00 02 00  08 0A 08  09 0B 09 0B 09 0B 09 0B 09 0B 09  08 0A 08.
TEST(GoldenBytes, TheOpeningFrame) {
  RecordedRig r;
  r.rig.service.tap.StartJtag(r.rig.log, r.rig.catalogue);
  EXPECT_EQ(r.recorder.accesses, (std::vector<Access>{0x00, 0x02, 0x00, 0x08, 0x0A, 0x08, 0x09, 0x0B, 0x09, 0x0B,
                                                      0x09, 0x0B, 0x09, 0x0B, 0x09, 0x0B, 0x08, 0x0A, 0x08}));
}

// A byte sent on the link: the start bits 0, 1, 1 unsampled; data bits sampled until the target's
// acknowledge (a 1 after a 0) shows, the rest unsampled; one idle clock. The simulated target
// acknowledges on the first two data clocks, so 0xA5 (1, 0, 1, 0, 0, 1, 0, 1 on TDI) reads:
TEST(GoldenBytes, ALinkByteSentStopsSamplingAtTheAcknowledge) {
  RecordedRig r;
  r.rig.service.tap.StartJtag(r.rig.log, r.rig.catalogue);
  r.rig.service.link.EnterLinkMode();
  r.recorder.Clear();
  EXPECT_TRUE(r.rig.service.link.LinkSendByte(0xA5));
  constexpr Access R = testing::kStatusRead;
  EXPECT_EQ(r.recorder.accesses, (std::vector<Access>{
                                     0x08, 0x0A, 0x0C, 0x0E, 0x0C, 0x0E,  // start bits: TDI 0, 1, 1
                                     0x0C, R, 0x0E, 0x08, R, 0x0A,        // d0 = 1, d1 = 0: acknowledged
                                     0x0C, 0x0E, 0x08, 0x0A, 0x08, 0x0A,  // d2..d4 = 1, 0, 0
                                     0x0C, 0x0E, 0x08, 0x0A, 0x0C, 0x0E,  // d5..d7 = 1, 0, 1
                                     0x08, 0x0A,                          // the idle clock
                                 }));
}

}  // namespace
}  // namespace tevarro
