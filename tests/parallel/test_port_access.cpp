// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <tuple>

#include "parallel/port_access.h"
#include "parallel/port_registers.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

using testing::FakeDialogs;
using testing::VirtualClock;

// A backend that records the permission calls and answers status reads from a script.
class RecordingPort : public PortIo {
 public:
  explicit RecordingPort(bool needs_permission) : needs(needs_permission) {}
  std::uint8_t PortIn(std::uint16_t) override {
    ++reads;
    if (status_script.empty()) return 0x7F;
    const auto v = status_script.front();
    status_script.erase(status_script.begin());
    return v;
  }
  void PortOut(std::uint16_t, std::uint8_t) override { ++writes; }
  bool OpenPortAccess(std::uint16_t base, std::uint16_t extended_base, Message& error) override {
    opened.push_back({base, extended_base});
    if (!grant) error = Message::Raw("needs root or CAP_SYS_RAWIO");
    return grant;
  }
  bool ClosePortAccess(std::uint16_t base, std::uint16_t extended_base) override {
    closed.push_back({base, extended_base});
    return true;
  }
  bool NeedsPermission() const override { return needs; }

  bool needs;
  bool grant = true;
  int reads = 0, writes = 0;
  std::vector<std::uint8_t> status_script;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> opened, closed;
};

TEST(GetWindowsFamily, SaysNtOnlyWhereThePermissionStepIsNeeded) {
  RecordingPort direct(true);
  RecordingPort simulated(false);
  // The operations compare with this exact text to decide whether to ask for port access.
  EXPECT_EQ(GetWindowsFamily(&direct), "Windows NT o superior");
  EXPECT_EQ(GetWindowsFamily(&simulated), "");
  EXPECT_EQ(GetWindowsFamily(nullptr), "");
}

using Range = std::pair<std::uint16_t, std::uint16_t>;

TEST(PortOperation, HoldsThePermissionForExactlyOneOperation) {
  VirtualClock clock;
  RecordingPort port(true);
  PortAccess access(port, clock);
  access.SetBase(0x278);
  {
    PortOperation op(access);
    ASSERT_TRUE(op.ok());
    ASSERT_EQ(port.opened.size(), 1u);
    EXPECT_EQ(port.opened[0], Range(0x278, 0x678));
    EXPECT_TRUE(port.closed.empty());
    // A choice made during the operation does not change the ranges given back.
    access.SetBase(0x3BC);
  }
  ASSERT_EQ(port.closed.size(), 1u);
  EXPECT_EQ(port.closed[0], port.opened[0]);

  // The next operation takes the new choice's ranges.
  { PortOperation op(access); }
  EXPECT_EQ(port.opened.back(), Range(0x3BC, 0x7BC));
}

TEST(PortOperation, RefusedPermissionSaysWhyAndTouchesNothing) {
  VirtualClock clock;
  RecordingPort port(true);
  port.grant = false;
  PortAccess access(port, clock);
  {
    PortOperation op(access);
    EXPECT_FALSE(op.ok());
    EXPECT_EQ(Render(op.error(), nullptr), "No se ha podido abrir el puerto paralelo.\r\nneeds root or CAP_SYS_RAWIO");
  }
  EXPECT_TRUE(port.closed.empty());  // nothing was granted, nothing to give back
  EXPECT_EQ(port.reads + port.writes, 0);
}

TEST(PortOperation, BackendWithoutPermissionStepProceedsDirectly) {
  VirtualClock clock;
  RecordingPort port(false);
  PortAccess access(port, clock);
  {
    PortOperation op(access);
    EXPECT_TRUE(op.ok());
  }
  EXPECT_TRUE(port.opened.empty());
  EXPECT_TRUE(port.closed.empty());
}

TEST(PortAccess, StatusBitReadsTheRegisterAfreshOnEveryTest) {
  VirtualClock clock;
  RecordingPort port(false);
  PortAccess access(port, clock);
  port.status_script = {lpt::status::kAck, 0};
  EXPECT_TRUE(access.StatusBit(lpt::status::kAck));
  EXPECT_FALSE(access.StatusBit(lpt::status::kAck));
  EXPECT_EQ(port.reads, 2);
}

TEST(PortAccess, DelayMsSpinsUntilTheClockPassesStartPlusN) {
  VirtualClock clock;  // one millisecond per read
  RecordingPort port(false);
  PortAccess access(port, clock);
  access.DelayMs(0);  // the next tick
  EXPECT_EQ(clock.now, 2u);
  access.DelayMs(100);  // start 3, returns on the first reading above 103
  EXPECT_EQ(clock.now, 104u);
}

TEST(PortRegisters, TableCarriesThePortsInversions) {
  // Busy reads inverted; Strobe, AutoFeed and SelectIn drive their line low when set.
  for (const auto& [reg, mask, inverted] : {std::tuple{lpt::kStatus, lpt::status::kBusy, true},
                                            std::tuple{lpt::kStatus, lpt::status::kAck, false},
                                            std::tuple{lpt::kControl, lpt::control::kStrobe, true},
                                            std::tuple{lpt::kControl, lpt::control::kAutoFeed, true},
                                            std::tuple{lpt::kControl, lpt::control::kInit, false},
                                            std::tuple{lpt::kControl, lpt::control::kSelectIn, true}}) {
    const auto* row = lpt::FindSignal(reg, mask);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->inverted, inverted) << row->line;
    EXPECT_TRUE(lpt::LineLevel(*row, lpt::RegisterBit(*row, true))) << row->line;
  }
  EXPECT_EQ(lpt::FindSignal(lpt::kControl, lpt::control::kDirection), nullptr);
}

}  // namespace
}  // namespace tevarro
