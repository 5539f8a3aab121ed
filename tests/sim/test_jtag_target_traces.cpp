// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated JTAG target fed the cable's own port bytes, with nothing of the program in
// between: the identification sequence, a link byte each way, a block read, writes with and
// without the PC's acknowledge packet, and the loading of the trap with a command through it.
// Every sequence runs twice: with a set-up write of its own (TMS and TDI change while TCK is low,
// then TCK high, then TCK low) and with the set-up folded into the previous clock's TCK-low
// write. Only the rising edge counts, so both must be answered alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "sim/decoder_memories.h"
#include "sim/jtag_target.h"
#include "sim/simulated_parallel_port.h"

namespace tevarro::sim {
namespace {

// The cable as it is wired: data register 378 (TMS 01, TCK 02, TDI 04, DCU reset
// 08), TDO on status bit 4 (10) of 379, a 1 being a 1.
constexpr std::uint16_t kData = 0x378, kStatus = 0x379;
constexpr std::uint8_t kTms = 0x01, kTck = 0x02, kTdi = 0x04, kReset = 0x08, kTdo = 0x10;

enum class Clocking { SetUpApart, Folded };

struct Cable {
  explicit Cable(Clocking c) : clocking(c) { port.Attach(&target); }

  // One clock: TDO sampled before the rising edge.
  bool Clock(bool tms, bool tdi, bool sample) {
    const std::uint8_t v = static_cast<std::uint8_t>((tms ? kTms : 0) | (tdi ? kTdi : 0) | (reset_line ? kReset : 0));
    bool tdo = false;
    if (clocking == Clocking::SetUpApart) {
      if (sample) tdo = (port.PortIn(kStatus) & kTdo) != 0;
      if (!last || *last != v) Write(v);
      Write(static_cast<std::uint8_t>(v | kTck));
      Write(v);
    } else {
      // The previous clock's TCK-low write is made now, carrying this clock's TMS and TDI; TDO is
      // read after it, as on hardware where TDO follows the falling edge.
      if (low_pending || !last || *last != v) Write(v);
      low_pending = false;
      if (sample) tdo = (port.PortIn(kStatus) & kTdo) != 0;
      Write(static_cast<std::uint8_t>(v | kTck));
      low_pending = true;
    }
    return tdo;
  }
  void Write(std::uint8_t v) {
    port.PortOut(kData, v);
    writes.push_back(v);
    last = v;
  }
  void SetResetLine(bool level) {
    reset_line = level;
    last.reset();
    Clock(false, false, false);
  }
  void TapReset() {
    for (int i = 0; i < 5; ++i) Clock(true, false, false);
    Clock(false, false, false);
  }
  std::uint32_t ShiftIr(int length, std::uint32_t value) {
    for (bool tms : {true, true, false, false}) Clock(tms, false, false);
    std::uint32_t out = 0;
    for (int i = 0; i < length; ++i)
      if (Clock(i == length - 1, ((value >> i) & 1u) != 0, true)) out |= 1u << i;
    Clock(true, false, false);
    return out;
  }
  void StartJtag() {
    SetResetLine(false);
    SetResetLine(true);
    TapReset();
  }
  std::uint32_t ReadIdcode() {
    TapReset();
    ShiftIr(5, 0x02);
    for (bool tms : {true, false, false}) Clock(tms, false, false);
    std::uint32_t code = 0;
    for (int k = 0; k < 32; ++k)
      if (Clock(k == 31, false, true)) code |= 1u << k;
    Clock(true, false, false);
    return code;
  }
  void EnterLinkMode() {
    TapReset();
    ShiftIr(5, 0x10);
    for (bool tms : {true, false, false}) Clock(tms, false, false);
  }

  // The debug link's packets and requests, every clock with TMS 0.
  struct Received {
    bool ok = false;
    std::uint8_t byte = 0;
    std::vector<bool> search;  // the samples of the start search
  };
  Received ReceiveByte(int limit, bool acknowledge = true) {
    Received r;
    unsigned history = 0;
    for (int waited = 0;;) {
      if (waited >= limit) return r;
      const bool s = Clock(false, false, true);
      r.search.push_back(s);
      history = ((history << 1) | (s ? 1u : 0u)) & 7u;
      ++waited;
      if (history == 0b011) break;
      if (history == 0b010) waited = 0;
    }
    for (int k = 0; k < 8; ++k)
      if (Clock(false, acknowledge && k == 4, true)) r.byte = static_cast<std::uint8_t>(r.byte | (1u << k));
    r.ok = true;
    return r;
  }
  // Whether the target acknowledged, and in which sample: 0..7 during the data, 8.. in the wait.
  std::optional<int> SendByte(std::uint8_t b) {
    for (bool tdi : {false, true, true}) Clock(false, tdi, false);
    std::optional<int> seen;
    bool previous = false;
    for (int k = 0; k < 8; ++k) {
      const bool s = Clock(false, ((b >> k) & 1u) != 0, true);
      if (s && !previous && !seen) seen = k;
      previous = s;
    }
    if (!seen) {
      unsigned history = 0;
      for (int i = 0; i < 64 && !seen; ++i) {
        history = ((history << 1) | (Clock(false, false, true) ? 1u : 0u)) & 7u;
        if (history == 0b010) seen = 8 + i;
      }
    }
    Clock(false, false, false);
    return seen;
  }
  bool SendWord(std::uint32_t w) {
    bool ok = true;
    for (int i = 0; i < 4; ++i) ok = SendByte(static_cast<std::uint8_t>(w >> (8 * i))).has_value() && ok;
    return ok;
  }
  void SendAcknowledge() {
    for (bool tdi : {false, true, false}) Clock(false, tdi, false);
  }
  // Receives until the target stops: what a drain does.
  void Drain() {
    while (ReceiveByte(kSearch).ok) {
    }
  }
  std::optional<std::vector<std::uint8_t>> ReadBlock(std::uint32_t address) {
    Drain();
    bool ok = SendByte(0x01).has_value();
    ok = SendWord(address) && ok;
    const Received length = ReceiveByte(kSearch);
    if (!length.ok || !ok) return std::nullopt;
    const int n = (length.byte & 0xFC) == 0 ? 256 : length.byte & 0xFC;
    std::vector<std::uint8_t> block;
    for (int i = 0; i < n; ++i) {
      const Received r = ReceiveByte(kSearch);
      if (!r.ok) return std::nullopt;
      block.push_back(r.byte);
    }
    return block;
  }
  std::uint32_t ReadWord(std::uint32_t address) {
    const auto block = ReadBlock(address);
    EXPECT_TRUE(block.has_value()) << std::hex << address;
    if (!block) return 0xDEADDEAD;
    return static_cast<std::uint32_t>((*block)[0]) | static_cast<std::uint32_t>((*block)[1]) << 8 |
           static_cast<std::uint32_t>((*block)[2]) << 16 | static_cast<std::uint32_t>((*block)[3]) << 24;
  }
  bool WriteBlock(std::uint32_t address, const std::uint8_t* data, int n, bool announce = true) {
    Drain();
    if (announce) SendAcknowledge();
    bool ok = SendByte(static_cast<std::uint8_t>(n)).has_value();
    ok = SendWord(address) && ok;
    for (int i = 0; i < n; ++i)
      if (!SendByte(data[i])) return false;
    return ok;
  }
  bool WriteWord(std::uint32_t address, std::uint32_t value, bool announce = true) {
    Drain();
    if (announce) SendAcknowledge();
    bool ok = SendByte(0x04).has_value();
    ok = SendWord(address) && ok;
    return SendWord(value) && ok;
  }

  static constexpr int kSearch = 1024;  // WStartBits as a fresh settings file has it
  Clocking clocking;
  DecoderMemories memories = DemoMemories();
  JtagTarget target{memories};
  SimulatedParallelPort port;
  std::vector<std::uint8_t> writes;
  std::optional<std::uint8_t> last;
  bool reset_line = false;
  bool low_pending = false;
};

class Traces : public ::testing::TestWithParam<Clocking> {};

INSTANTIATE_TEST_SUITE_P(BothClockings, Traces, ::testing::Values(Clocking::SetUpApart, Clocking::Folded),
                         [](const auto& info) { return info.param == Clocking::SetUpApart ? "SetUpApart" : "Folded"; });

TEST(TraceBytes, AClockWritesItsSetUpOnlyWhenALineChanges) {
  // "Reset DCU": the reset line low, then high, each with one clock of TMS 0; then five clocks of
  // TMS 1 and one of TMS 0. A clock writes the set-up only when a line changes.
  Cable cable(Clocking::SetUpApart);
  cable.StartJtag();
  EXPECT_EQ(cable.writes, (std::vector<std::uint8_t>{0x00, 0x02, 0x00, 0x08, 0x0A, 0x08, 0x09, 0x0B, 0x09, 0x0B, 0x09,
                                                     0x0B, 0x09, 0x0B, 0x09, 0x0B, 0x09, 0x08, 0x0A, 0x08}));
}

TEST_P(Traces, TheIdentificationSequenceReadsTheProcessorsCode) {
  for (auto [processor, code] : {std::pair{JtagProcessor::Sti5510, 0x2D4CD041u}, {JtagProcessor::Sti5512, 0x5D406041u}}) {
    Cable cable(GetParam());
    cable.target.faults.processor = processor;
    cable.StartJtag();
    EXPECT_EQ(cable.ReadIdcode(), code);
    // The instruction register captures 00001; after the scan of 02 it selected the code.
    cable.TapReset();
    EXPECT_EQ(cable.ShiftIr(5, 0x02), 0b00001u);
    // The reset line low holds the test logic: no clock reaches it.
    cable.SetResetLine(false);
    const auto clocks = cable.target.stats().clocks;
    cable.TapReset();
    EXPECT_EQ(cable.target.stats().clocks, clocks);
  }
}

TEST_P(Traces, ALinkByteEachWayWithTheirAcknowledges) {
  Cable cable(GetParam());
  cable.target.faults.read_preparation = 96;  // long enough for the target to show it is alive
  std::copy_n("\x5A\xC3\x0F\xF0", 4, cable.memories.ram.begin() + 0x40000);
  cable.StartJtag();
  cable.EnterLinkMode();

  // PC to target: the target acknowledges during the data bits (a 1 after a 0).
  const auto ack = cable.SendByte(0x01);
  ASSERT_TRUE(ack.has_value());
  EXPECT_LT(*ack, 8);
  EXPECT_EQ(cable.target.stats().link_bytes_in, 1u);
  ASSERT_TRUE(cable.SendWord(0x40040000));

  // Target to PC: the length byte (0: a whole block of 256), then the block's first byte. While
  // it prepares the answer the target acknowledges (0, 1, 0), which restarts the start search.
  const auto length = cable.ReceiveByte(Cable::kSearch);
  ASSERT_TRUE(length.ok);
  EXPECT_EQ(length.byte & 0xFC, 0);
  bool alive = false;
  for (std::size_t i = 2; i < length.search.size(); ++i)
    alive |= !length.search[i - 2] && length.search[i - 1] && !length.search[i];
  EXPECT_TRUE(alive);
  const auto first = cable.ReceiveByte(Cable::kSearch);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.byte, 0x5A);
}

TEST_P(Traces, ABlockReadAnswersTheMemoryAtTheAddress) {
  Cable cable(GetParam());
  for (int i = 0; i < 256; ++i) cable.memories.ram[0x40000 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 3);
  cable.StartJtag();
  cable.EnterLinkMode();
  const auto block = cable.ReadBlock(0x40040000);
  ASSERT_TRUE(block.has_value());
  EXPECT_TRUE(std::equal(block->begin(), block->end(), cable.memories.ram.begin() + 0x40000));
  // The same bytes through the RAM's alias, and the flash chips where the memory map puts them.
  EXPECT_EQ(cable.ReadBlock(0xC0040000), block);
  const auto flash = cable.ReadBlock(0x7FE00000);
  ASSERT_TRUE(flash.has_value());
  EXPECT_TRUE(std::equal(flash->begin(), flash->end(), cable.memories.flash1.begin()));
  EXPECT_EQ(cable.ReadWord(0x3000), 0x00000004u);
  EXPECT_EQ(cable.target.stats().unacknowledged_sends, 0);
}

TEST_P(Traces, WithoutThePcsAcknowledgeTheTargetStopsAfterTheByteItIsSending) {
  Cable cable(GetParam());
  cable.StartJtag();
  cable.EnterLinkMode();
  ASSERT_TRUE(cable.SendByte(0x01));
  ASSERT_TRUE(cable.SendWord(0x40040000));
  const auto length = cable.ReceiveByte(Cable::kSearch, false);
  ASSERT_TRUE(length.ok);
  // The rest of the block never comes, however long the PC waits.
  EXPECT_FALSE(cable.ReceiveByte(4 * Cable::kSearch).ok);
  EXPECT_EQ(cable.target.stats().unacknowledged_sends, 1);
  EXPECT_EQ(cable.target.stats().link_bytes_out, 1u);
}

TEST_P(Traces, AWriteIsTakenOnlyAfterTheAcknowledgePacket) {
  Cable cable(GetParam());
  cable.StartJtag();
  cable.EnterLinkMode();
  const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};

  // Unannounced: the request byte is acknowledged, nothing after it, and the RAM stays as it was.
  EXPECT_FALSE(cable.WriteBlock(0x40050000, data, 8, false));
  EXPECT_FALSE(cable.WriteWord(0x40050010, 0x11223344, false));
  EXPECT_EQ(cable.target.stats().refused_writes, 2);
  EXPECT_TRUE(std::all_of(cable.memories.ram.begin() + 0x50000, cable.memories.ram.begin() + 0x50014,
                          [](std::uint8_t b) { return b == 0; }));

  // Announced: every byte acknowledged and written, words least significant byte first.
  EXPECT_TRUE(cable.WriteBlock(0x40050000, data, 8));
  EXPECT_TRUE(cable.WriteWord(0x40050010, 0x11223344));
  EXPECT_TRUE(std::equal(data, data + 8, cable.memories.ram.begin() + 0x50000));
  EXPECT_EQ(cable.ReadWord(0x40050010), 0x11223344u);
  EXPECT_EQ(cable.memories.ram[0x50010], 0x44);
}

TEST_P(Traces, TheTrapIsLoadedStartedAndRunsAnEraseAndAProgramCommand) {
  Cable cable(GetParam());
  const std::uint32_t trap = 0x40010000;
  cable.StartJtag();
  cable.EnterLinkMode();
  EXPECT_EQ(cable.ReadWord(0x3000), 0x00000004u);

  // The routine's 696 bytes at the trap address in blocks of 252, 252 and 192.
  const auto routine = SimulatedTrapImage();
  ASSERT_EQ(routine.size(), 696u);
  EXPECT_TRUE(cable.WriteBlock(trap, routine.data(), 252));
  EXPECT_TRUE(cable.WriteBlock(trap + 252, routine.data() + 252, 252));
  EXPECT_TRUE(cable.WriteBlock(trap + 504, routine.data() + 504, 192));
  EXPECT_TRUE(cable.WriteWord(0x3004, 0));
  const std::uint32_t t = cable.ReadWord(0x80000048);
  EXPECT_EQ(t, 0x40000100u);
  cable.ReadWord(0x8000004C);
  EXPECT_TRUE(cable.WriteWord(0x8000004C, trap));
  EXPECT_EQ(cable.ReadWord(0x8000004C), trap);

  // The DCU takes a few reads to show the routine running.
  EXPECT_TRUE(cable.WriteWord(0x3004, 0x20000000));
  std::vector<std::uint32_t> control;
  do {
    control.push_back(cable.ReadWord(0x3004));
  } while (control.back() != 0x00060000 && control.size() < 100);
  EXPECT_GT(control.size(), 1u);
  EXPECT_EQ(control.front(), 0x20000000u);
  EXPECT_EQ(control.back(), 0x00060000u);
  EXPECT_TRUE(cable.WriteWord(0x3004, 0));
  EXPECT_TRUE(cable.target.trap_running());

  auto run = [&](std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> words, std::uint32_t command) {
    for (auto [offset, value] : words) EXPECT_TRUE(cable.WriteWord(t + offset, value));
    EXPECT_TRUE(cable.WriteWord(t, command));
    std::vector<std::uint32_t> polls;
    do {
      polls.push_back(cable.ReadWord(t));
    } while ((polls.back() & 1u) == 0 && polls.size() < 1001);
    EXPECT_GT(polls.size(), 1u) << "a trap command takes a few polls";
    EXPECT_EQ(polls.back(), command | 1u);
  };

  // Erase flash 2's second block (4000-5FFF) with the chip files' sector erase, 48.
  const auto before = cable.memories.flash2;
  run({{4, 0x60004000}, {16, 0x60000000}, {28, 0x30}}, 0x200);
  EXPECT_TRUE(std::all_of(cable.memories.flash2.begin() + 0x4000, cable.memories.flash2.begin() + 0x6000,
                          [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 0x4000, cable.memories.flash2.begin()));
  EXPECT_TRUE(std::equal(before.begin() + 0x6000, before.end(), cable.memories.flash2.begin() + 0x6000));

  // Program 8 bytes into it from the buffer at the trap address + 500.
  const std::uint8_t data[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  EXPECT_TRUE(cable.WriteBlock(trap + 0x500, data, 8));
  run({{4, 0x60004100}, {8, trap + 0x500}, {12, 8}, {16, 0x60000000}}, 0x100);
  EXPECT_TRUE(std::equal(data, data + 8, cable.memories.flash2.begin() + 0x4100));
  EXPECT_EQ(cable.memories.flash2[0x4108], 0xFF);
}

}  // namespace
}  // namespace tevarro::sim
