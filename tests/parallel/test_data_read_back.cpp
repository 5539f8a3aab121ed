// SPDX-License-Identifier: GPL-3.0-or-later
// The data register's read-back: what a working, a dead and a faulty port give, and that the
// lines it is told to keep never move.
#include <gtest/gtest.h>

#include <vector>

#include "parallel/data_read_back.h"
#include "sim/simulated_parallel_port.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

using testing::FakeDecisions;
using testing::FakeDialogs;
using testing::VirtualClock;

// A port whose data latch reads back with some bits stuck, behind a permission step.
class LatchPort : public PortIo {
 public:
  std::uint8_t PortIn(std::uint16_t address) override {
    ++accesses;
    if (address != 0x378) return 0x7F;
    return static_cast<std::uint8_t>((latch | stuck_high) & ~stuck_low);
  }
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    ++accesses;
    if (address == 0x378) {
      latch = value;
      written.push_back(value);
    }
  }
  bool OpenPortAccess(std::uint16_t, std::uint16_t, Message& error) override {
    if (!grant) error = Message::Raw("/dev/parport0: add your user to the group lp");
    return grant;
  }
  bool ClosePortAccess(std::uint16_t, std::uint16_t) override { return true; }
  bool NeedsPermission() const override { return true; }

  bool grant = true;
  std::uint8_t latch = 0x00;
  std::uint8_t stuck_high = 0, stuck_low = 0;
  std::vector<std::uint8_t> written;
  int accesses = 0;
};

class ReadBack : public ::testing::Test {
 protected:
  DataReadBackResult Run(PortIo& io, std::uint8_t keep_low = 0) {
    PortAccess access(io, clock);
    DataReadBackRequest request;
    request.keep_low = keep_low;
    return ReadBackDataRegister(access, request, ctx);
  }
  VirtualClock clock;
  FakeDialogs dialogs;
  FakeDecisions decisions{dialogs};
  struct : RepaintHost {
    void ShowProgressNow() override {}
  } repaint;
  NeverStop stop;
  BusyToken busy;
  OperationContext ctx{dialogs, decisions, repaint, stop, clock, busy};
};

TEST_F(ReadBack, FindingsOfAWorkingADeadAndAFaultyPort) {
  struct Case {
    const char* name;
    std::uint8_t stuck_high, stuck_low;
    ReadBackFinding finding;
    std::uint8_t wrong_bits;
  };
  const Case cases[] = {
      {"working", 0x00, 0x00, ReadBackFinding::EveryPatternBack, 0x00},
      // Where no port answers, the bus reads FF.
      {"nothing there", 0xFF, 0x00, ReadBackFinding::Constant, 0xFF},
      {"latch dead low", 0x00, 0xFF, ReadBackFinding::Constant, 0xFF},
      {"one line stuck low", 0x00, 0x40, ReadBackFinding::WrongBits, 0x40},
      {"two lines stuck high", 0x81, 0x00, ReadBackFinding::WrongBits, 0x81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LatchPort port;
    port.latch = 0x05;
    port.stuck_high = c.stuck_high;
    port.stuck_low = c.stuck_low;
    const DataReadBackResult r = Run(port);
    EXPECT_EQ(r.finding, c.finding);
    EXPECT_EQ(r.wrong_bits, c.wrong_bits);
    EXPECT_EQ(r.ok(), c.finding == ReadBackFinding::EveryPatternBack);
    EXPECT_EQ(r.samples.size(), r.total);
    // Left as found, when what was found could be read; all low otherwise.
    ASSERT_FALSE(port.written.empty());
    EXPECT_EQ(port.written.back(), r.ok() ? 0x05 : 0x00);
    EXPECT_FALSE(busy.Held());
  }
}

// Held low throughout, even where they were found high or read back high: a device on the cable
// sees them fall at most, never rise.
TEST_F(ReadBack, TheKeptLinesNeverRise) {
  for (std::uint8_t stuck_high : {0x00, 0x0A}) {
    LatchPort port;
    port.latch = 0x0A;
    port.stuck_high = stuck_high;
    Run(port, 0x0A);
    for (std::uint8_t v : port.written) EXPECT_EQ(v & 0x0A, 0) << int(v);
  }
  LatchPort port;
  const DataReadBackResult r = Run(port, 0x0A);
  EXPECT_TRUE(r.ok());
  // Every other line was seen both ways.
  std::uint8_t ones = 0, zeros = 0;
  for (const auto& s : r.samples) {
    ones |= s.written;
    zeros |= static_cast<std::uint8_t>(~s.written);
  }
  EXPECT_EQ(ones & 0xF5, 0xF5);
  EXPECT_EQ(zeros & 0xF5, 0xF5);
}

TEST_F(ReadBack, ARefusedPermissionLeavesThePortUntouched) {
  LatchPort port;
  port.grant = false;
  const DataReadBackResult r = Run(port);
  EXPECT_EQ(r.finding, ReadBackFinding::NotOpened);
  EXPECT_EQ(r.outcome, Outcome::Failed);
  EXPECT_TRUE(r.refusal.Mentions(Key::PortNotOpened));
  EXPECT_NE(Render(r.refusal, nullptr).find("group lp"), std::string::npos);
  EXPECT_EQ(port.accesses, 0);
}

TEST_F(ReadBack, RefusedWhileAnotherOperationHoldsTheLinksUnlessWithinIt) {
  LatchPort port;
  ASSERT_TRUE(busy.TryTake(BusyOwner::Jtag));
  EXPECT_FALSE(Run(port).ok());
  EXPECT_EQ(port.accesses, 0);
  busy.Release(BusyOwner::Jtag);
  ASSERT_TRUE(busy.TryTake(BusyOwner::Doctor));
  PortAccess access(port, clock);
  DataReadBackRequest request;
  request.within = BusyOwner::Doctor;
  EXPECT_TRUE(ReadBackDataRegister(access, request, ctx).ok());
  EXPECT_TRUE(busy.HeldBy(BusyOwner::Doctor));
}

// The simulated cable's port, working and dead.
TEST_F(ReadBack, TheSimulatedPortReadsBackUnlessItIsDead) {
  sim::SimulatedParallelPort port;
  EXPECT_EQ(Run(port, 0x0A).finding, ReadBackFinding::EveryPatternBack);
  port.SetFaults({.dead = true});
  const DataReadBackResult dead = Run(port, 0x0A);
  EXPECT_EQ(dead.finding, ReadBackFinding::Constant);
  for (const auto& s : dead.samples) EXPECT_EQ(s.read, 0xFF);
}

}  // namespace
}  // namespace tevarro
