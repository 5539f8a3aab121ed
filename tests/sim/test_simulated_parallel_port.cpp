// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "sim/simulated_parallel_port.h"

namespace tevarro::sim {
namespace {

// The standard port's bits: control nStrobe 0x01, nAutoFd 0x02, nInit 0x04, nSelectIn 0x08,
// direction 0x20; status Select 0x10, Busy 0x80.
constexpr std::uint8_t kStrobe = 0x01, kAutoFeed = 0x02, kInit = 0x04, kSelectIn = 0x08, kDirection = 0x20;
constexpr std::uint8_t kSelect = 0x10, kBusy = 0x80;

// A device that records the host's lines and drives what it is told.
class Probe : public ParallelPeripheral {
 public:
  void OnHostLines(const HostLines& l) override {
    seen = l;
    ++notified;
  }
  void DriveStatus(PeripheralLines& l) override {
    if (drive) drive(l);
  }
  HostLines seen;
  int notified = 0;
  std::function<void(PeripheralLines&)> drive;
};

TEST(SimulatedParallelPort, ControlBitsBecomeLineLevelsThroughThePortsInversions) {
  SimulatedParallelPort port;
  Probe probe;
  port.Attach(&probe);
  port.PortOut(0x37A, kStrobe | kAutoFeed | kSelectIn);
  EXPECT_FALSE(probe.seen.strobe_n);
  EXPECT_FALSE(probe.seen.autofd_n);
  EXPECT_FALSE(probe.seen.selectin_n);
  EXPECT_FALSE(probe.seen.init_n);  // Init is not inverted: 0 holds the peripheral in reset
  port.PortOut(0x37A, kInit | kDirection);
  EXPECT_TRUE(probe.seen.strobe_n && probe.seen.autofd_n && probe.seen.selectin_n && probe.seen.init_n);
  EXPECT_TRUE(probe.seen.data_is_input);
  EXPECT_EQ(port.PortIn(0x37A), kInit | kDirection);  // reads back

  port.PortOut(0x37A, kInit);
  port.PortOut(0x378, 0xA5);
  EXPECT_EQ(probe.seen.data, 0xA5);
  EXPECT_EQ(port.PortIn(0x378), 0xA5);
  // The extended control register is stored and reaches no line.
  const int before = probe.notified;
  port.PortOut(0x77A, 0x34);
  EXPECT_EQ(port.extended_control_register(), 0x34);
  EXPECT_EQ(probe.notified, before);
  EXPECT_EQ(port.writes(), 5u);
  EXPECT_EQ(port.reads(), 2u);
}

TEST(SimulatedParallelPort, StatusIsBuiltFromTheLinesLaterPeripheralsWinning) {
  SimulatedParallelPort port;
  // Nothing on the cable: lines idle high, Busy low (which reads as 1), PError low.
  EXPECT_EQ(port.PortIn(0x379), 0xDF);
  Probe first, second;
  first.drive = [](PeripheralLines& l) {
    l.busy = true;
    l.select = false;
  };
  second.drive = [](PeripheralLines& l) { l.select = true; };
  port.Attach(&first);
  port.Attach(&second);
  const std::uint8_t status = port.PortIn(0x379);
  EXPECT_EQ(status & kBusy, 0);  // a busy peripheral reads as 0
  EXPECT_NE(status & kSelect, 0);
}

TEST(SimulatedParallelPort, AnswersAtTheBaseItIsGiven) {
  SimulatedParallelPort port;
  port.SetBase(0x278);
  port.PortOut(0x278, 0x11);
  EXPECT_EQ(port.PortIn(0x278), 0x11);
  EXPECT_EQ(port.PortIn(0x378), 0xFF);  // no register at the old base
}

// A dead port: nothing reaches the cable and every register reads FF, whatever was written.
TEST(SimulatedParallelPort, ADeadPortReadsFfEverywhereAndItsWritesReachNoLine) {
  SimulatedParallelPort port;
  Probe probe;
  probe.drive = [](PeripheralLines& l) { l.select = false; };
  port.Attach(&probe);
  port.SetFaults({.dead = true});
  for (std::uint8_t v : {0x00, 0x55, 0xAA}) {
    port.PortOut(0x378, v);
    EXPECT_EQ(port.PortIn(0x378), 0xFF);
  }
  port.PortOut(0x37A, kInit | kSelectIn);
  EXPECT_EQ(probe.notified, 0);
  EXPECT_EQ(port.PortIn(0x379), 0xFF);
  EXPECT_EQ(port.PortIn(0x37A), 0xFF);
  // Alive again, it reads what it holds: the writes made while dead never arrived.
  port.SetFaults({});
  EXPECT_EQ(port.PortIn(0x378), 0x00);
  EXPECT_EQ(port.PortIn(0x379) & kSelect, 0);
}

}  // namespace
}  // namespace tevarro::sim
