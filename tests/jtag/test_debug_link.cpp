// SPDX-License-Identifier: GPL-3.0-or-later
// The debug link, bulk memory access and the trap, end to end against the simulated JTAG target.
#include <gtest/gtest.h>

#include <numeric>

#include "jtag/jtag_signals.h"
#include "jtag_rig.h"
#include "wire_trace.h"

namespace tevarro {
namespace {

using testing::JtagRig;

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint32_t seed) {
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return v;
}

std::vector<std::uint8_t> RamAt(JtagRig& rig, std::uint32_t address, std::size_t n) {
  auto from = rig.memories.ram.begin() + (address - sim::kSimRamBase);
  return {from, from + static_cast<std::ptrdiff_t>(n)};
}

TEST(DebugLink, WritesAndReadsBackHundredsOfKilobytesByteExact) {
  JtagRig rig;
  const std::uint32_t at = 0x40040000;
  for (std::size_t count : {std::size_t{300 * 1024 + 3}, std::size_t{7}, std::size_t{1}}) {
    SCOPED_TRACE(count);
    const auto data = Pattern(count, static_cast<std::uint32_t>(count));
    const auto after = RamAt(rig, at + static_cast<std::uint32_t>(count), 16);
    EXPECT_EQ(rig.service.memory.WriteRam(data.data(), at, count), count);
    EXPECT_EQ(RamAt(rig, at, count), data);
    // The read-modify-write of the last bytes leaves the rest of their word alone.
    EXPECT_EQ(RamAt(rig, at + static_cast<std::uint32_t>(count), 16), after);

    std::vector<std::uint8_t> back((count | 0xFF) + 1);
    rig.service.tap.StartJtag(rig.log, rig.catalogue);
    const auto got = rig.service.memory.ReadMemory(back, at, count);
    rig.service.tap.EndJtag(rig.log, rig.catalogue);
    ASSERT_GE(got, count);
    back.resize(count);
    EXPECT_EQ(back, data);
  }
  EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(DebugLink, ABulkReadNeverStoresPastTheBuffer) {
  // Short blocks put the next full block off the 256-byte grid; the last one then reaches past
  // a buffer sized for the count rounded up to 256.
  JtagRig rig;
  rig.target.faults.short_block_length = 0x40;
  const std::size_t count = 0x300;  // 64, 320, 384, 640, 704, then a full block from 704 to 960
  std::vector<std::uint8_t> storage(count + 64, 0xEE);  // the last 64 bytes guard the buffer's end
  std::span<std::uint8_t> buffer(storage.data(), count);
  rig.service.tap.StartJtag(rig.log, rig.catalogue);
  const auto got = rig.service.memory.ReadMemory(buffer, sim::kSimFlash1Base, count);
  rig.service.tap.EndJtag(rig.log, rig.catalogue);
  EXPECT_EQ(got, count);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), rig.memories.flash1.begin()));
  EXPECT_TRUE(std::all_of(storage.begin() + count, storage.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

TEST(DebugLink, LengthBytesZeroToThreeDeliverAWholeBlock) {
  for (std::uint8_t length : {0, 1, 2, 3}) {
    JtagRig rig;
    rig.target.faults.full_block_length_byte = length;
    std::vector<std::uint8_t> block(256);
    rig.service.tap.StartJtag(rig.log, rig.catalogue);
    EXPECT_EQ(rig.service.link.ReadBlock(sim::kSimFlash1Base, block), 256);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), rig.memories.flash1.begin()));
  }
}

TEST(DebugLink, TheDcuStatusReadFailureIsShown) {
  struct Case {
    const char* name;
    void (*set)(sim::JtagTargetFaults&);
  };
  const Case cases[] = {
      {"TDO stuck low", [](sim::JtagTargetFaults& f) { f.tdo_stuck_low = true; }},
      {"TDO stuck high", [](sim::JtagTargetFaults& f) { f.tdo_stuck_high = true; }},
      {"no target", [](sim::JtagTargetFaults& f) { f.processor = sim::JtagProcessor::None; }},
      {"dropped acknowledges", [](sim::JtagTargetFaults& f) { f.dropped_acknowledges = 1000; }},
      {"still sending at the drain", [](sim::JtagTargetFaults& f) { f.sending_at_drain = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JtagRig rig;
    c.set(rig.target.faults);
    bool worked = false;
    EXPECT_FALSE(rig.WithTrap([&] { worked = true; }));
    EXPECT_FALSE(worked);
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, rig.catalogue.Text(Key::DcuStatusReadFailed));
    EXPECT_TRUE(rig.HasLine(rig.catalogue.Text(Key::DcuStatusReadFailed)));
    EXPECT_EQ(rig.trap_source.loads, 0);
  }
}

TEST(Trap, LoadsOncePerRunAndRunsCommands) {
  JtagRig rig;
  EXPECT_TRUE(rig.WithTrap([] {}));
  EXPECT_TRUE(rig.service.trap_state.TrapLoaded);
  EXPECT_EQ(rig.service.trap_state.command_block, sim::kSimCommandBlock);
  EXPECT_TRUE(rig.target.trap_running());
  // A second operation reuses it: the image is not asked for again.
  std::array<std::uint8_t, 2048> eeprom{};
  std::int64_t got = 0;
  EXPECT_TRUE(rig.WithTrap([&] { got = rig.service.trap.ReadEeprom(eeprom, 0, 0x7FF, rig.service.trap.TrapAddress()); }));
  EXPECT_EQ(rig.trap_source.loads, 1);
  EXPECT_EQ(rig.target.stats().trap_loads, 1);
  EXPECT_GE(got, 0x7FF);
  EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.begin() + 0x7FF, rig.memories.eeprom.begin()));
  EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(Trap, OnlyTheSimulatorsPlaceholderIsAccepted) {
  // Any other routine is written but never starts: the control word does not come back.
  class OtherRoutine : public TrapSource {
   public:
    std::optional<std::vector<std::uint8_t>> LoadTrapImage(const MessageCatalogue&, std::string&) override {
      return std::vector<std::uint8_t>(696, 0x42);
    }
  } other;
  JtagRig rig;
  rig.service.SetTrapSource(&other);
  EXPECT_FALSE(rig.WithTrap([] {}));
  EXPECT_FALSE(rig.service.trap_state.TrapLoaded);
  EXPECT_TRUE(rig.dialogs.shown.empty());  // no message for a DCU that does not answer
}

TEST(Trap, AMissingSourceSaysWhereItLooked) {
  testing::TempDir program;
  testing::TempDir data;
  TrapFileSource files(program.str(), data.str() + "INIs/");
  JtagRig rig;
  rig.service.SetTrapSource(&files);
  EXPECT_FALSE(rig.WithTrap([] {}));
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  const std::string& text = rig.dialogs.shown[0].text;
  EXPECT_EQ(text.rfind(rig.catalogue.Text(Key::TrapFileNotFound), 0), 0u);
  EXPECT_NE(text.find(program.str() + "trap.bin"), std::string::npos);
  EXPECT_NE(text.find(data.str() + "trap.bin"), std::string::npos);
  EXPECT_TRUE(rig.HasLine(text));
}

TEST(Trap, TheFileLookupRefusesThePlaceholderAndPadsAShortFile) {
  testing::TempDir program;
  testing::TempDir data;
  TrapFileSource files(program.str(), data.str() + "INIs/");
  MessageCatalogue catalogue;
  std::string failure;

  // Beside the data directory, and short: taken as it is (LoadTrap pads it).
  testing::WriteFileBytes(data.path() / "trap.bin", std::string(100, '\x11'));
  auto image = files.LoadTrapImage(catalogue, failure);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), 100u);

  // The program's folder comes first; the simulator's placeholder there is refused.
  const auto placeholder = sim::SimulatedTrapImage();
  testing::WriteFileBytes(program.path() / "trap.bin", std::string(placeholder.begin(), placeholder.end()));
  EXPECT_FALSE(files.LoadTrapImage(catalogue, failure).has_value());
  EXPECT_NE(failure.find(program.str() + "trap.bin"), std::string::npos);
  EXPECT_EQ(failure.rfind(catalogue.Text(Key::TrapInitFailed), 0), 0u);
}

TEST(Trap, ACommandThatNeverCompletesFails) {
  JtagRig rig;
  rig.target.faults.trap_never_completes = true;
  bool erased = true;
  EXPECT_TRUE(rig.WithTrap([&] { erased = rig.service.trap.EraseChip(sim::kSimFlash2Base); }));
  EXPECT_FALSE(erased);
  EXPECT_TRUE(std::any_of(rig.memories.flash2.begin(), rig.memories.flash2.end(), [](auto b) { return b != 0xFF; }));
}

// Which requests drain first. A drain on a quiet target is WStartBits sampled clocks of TDI 0 before
// the request's first packet; a request that goes straight out sends its first packet at once.
enum class Req { ReadWord, WriteWord, WriteBlock, ReadBlock, Restart };
struct DrainStep {
  Req request;
  bool drained;
};
struct DrainCase {
  const char* name;
  void (*set)(JtagRig&);
  std::vector<DrainStep> steps;
};

TEST(DebugLinkDrain, RunsOnlyWhenTheLinksStateIsUnknown) {
  const DrainCase cases[] = {
      {"after a clean request the next goes straight out", [](JtagRig&) {},
       {{Req::ReadWord, true}, {Req::ReadWord, false}, {Req::WriteBlock, false}, {Req::ReadBlock, false}}},
      {"the configuration drains before every request", [](JtagRig& r) { r.settings.VaciarEnlaceJtag = true; },
       {{Req::ReadWord, true}, {Req::ReadWord, true}, {Req::WriteBlock, true}, {Req::ReadBlock, true}}},
      {"a word write ends idle, as a block write does", [](JtagRig&) {},
       {{Req::WriteWord, true}, {Req::ReadWord, false}, {Req::WriteWord, false}, {Req::WriteWord, false}}},
      {"a short block is not trusted to end idle",
       [](JtagRig& r) { r.target.faults.short_block_length = 0x40; },  // reads 1, 3, 5... are short
       {{Req::ReadBlock, true}, {Req::ReadBlock, true}, {Req::ReadBlock, false}, {Req::ReadBlock, true}}},
      {"entering link mode again", [](JtagRig&) {},
       {{Req::ReadWord, true}, {Req::Restart, false}, {Req::ReadWord, true}, {Req::ReadWord, false}}},
  };
  for (const DrainCase& c : cases) {
    SCOPED_TRACE(c.name);
    JtagRig rig;
    testing::WireRecorder recorder(rig.port);
    rig.access.SetIo(recorder);
    c.set(rig);
    rig.service.tap.StartJtag(rig.log, rig.catalogue);
    const std::vector<std::uint8_t> words(8, 0x3C);
    std::vector<std::uint8_t> block(256);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const std::size_t from = recorder.edges.size();
      std::uint32_t value = 0;
      switch (c.steps[i].request) {
        case Req::ReadWord: ASSERT_TRUE(rig.service.link.ReadWord(0x3000, value)); break;
        case Req::WriteWord: ASSERT_TRUE(rig.service.link.WriteWord(0x40040000, 0x12345678)); break;
        case Req::WriteBlock: ASSERT_EQ(rig.service.link.WriteBlock(0x40040000, words.data(), 8), 8); break;
        case Req::ReadBlock: ASSERT_GT(rig.service.link.ReadBlock(sim::kSimFlash1Base, block), 0); break;
        case Req::Restart: rig.service.tap.StartJtag(rig.log, rig.catalogue); continue;
      }
      EXPECT_EQ(recorder.SampledIdleBeforeFirstPacket(from), c.steps[i].drained ? rig.settings.WStartBits : 0);
    }
    rig.service.tap.EndJtag(rig.log, rig.catalogue);
  }
}

TEST(DebugLinkDrain, AFailureWithoutTheDrainIsDrainedAndSentOnceMore) {
  // The target drops the next N packets unacknowledged (and does not take them). A read request
  // is five packets, all of which the PC sends even when the first goes unacknowledged.
  struct Case {
    const char* name;
    bool warm;  // a clean request went first, so the failing one skips its drain
    int drops;
    bool sending_at_drain;
    bool ok;
    int packets;  // data packets the PC sent for the request
  };
  const Case cases[] = {
      {"sent again after the drain, and succeeds", true, 1, false, true, 5 + 5},
      {"sent again, fails again: failed", true, 5 + 1, false, false, 5 + 5},
      {"drained already: not sent again", false, 1, false, false, 5},
      {"a drain that never ends: failed unsent", false, 0, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JtagRig rig;
    testing::WireRecorder recorder(rig.port);
    rig.access.SetIo(recorder);
    rig.service.tap.StartJtag(rig.log, rig.catalogue);
    std::uint32_t value = 0;
    if (c.warm) {
      ASSERT_TRUE(rig.service.link.ReadWord(0x3000, value));
    } else {
      rig.service.link.EnterLinkMode();
    }
    rig.target.faults.dropped_acknowledges = c.drops;
    rig.target.faults.sending_at_drain = c.sending_at_drain;
    const std::size_t from = recorder.edges.size();
    value = 0;
    EXPECT_EQ(rig.service.link.ReadWord(0x3000, value), c.ok);
    EXPECT_EQ(recorder.PcDataPackets(from), c.packets);
    if (c.ok) {
      EXPECT_EQ(value, 0x00000004u);  // the DCU status word the target holds
    }
    EXPECT_EQ(rig.service.link.link_known_idle(), c.ok);
    // Whatever happened, a working target answers the next request.
    rig.target.faults = sim::JtagTargetFaults{};
    EXPECT_TRUE(rig.service.link.ReadWord(0x3000, value));
    EXPECT_EQ(value, 0x00000004u);
    rig.service.tap.EndJtag(rig.log, rig.catalogue);
    EXPECT_TRUE(rig.dialogs.shown.empty());
  }
}

}  // namespace
}  // namespace tevarro
