// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "parallel/port_io.h"

namespace tevarro {
namespace {

class FakePort : public PortIo {
 public:
  explicit FakePort(bool needs) : needs_(needs) {}
  std::uint8_t PortIn(std::uint16_t) override { return 0; }
  void PortOut(std::uint16_t, std::uint8_t) override {}
  bool OpenPortAccess(std::string&) override { return true; }
  void ClosePortAccess() override {}
  bool NeedsPermission() const override { return needs_; }

 private:
  bool needs_;
};

TEST(GetWindowsFamily, SaysNtOnlyWhereThePermissionStepIsNeeded) {
  FakePort direct(true);
  FakePort ppdev(false);
  // The operations compare with this exact text to decide whether to ask for port access.
  EXPECT_EQ(GetWindowsFamily(&direct), "Windows NT o superior");
  EXPECT_EQ(GetWindowsFamily(&ppdev), "");
  EXPECT_EQ(GetWindowsFamily(nullptr), "");
}

}  // namespace
}  // namespace tevarro
