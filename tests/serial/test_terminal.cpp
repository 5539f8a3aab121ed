// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/terminal.h"

#include "serial_link_fixture.h"

namespace tevarro::testing {
namespace {

using Lines = std::vector<std::string>;

class TerminalTest : public SerialLinkTest {
 protected:
  Settings settings;
  Terminal terminal{link, settings, terminal_log};
};

TEST_F(TerminalTest, EnterSendsTheLineWithOrWithoutTheChecksum) {
  struct Case {
    bool checksum;
    std::string sent;
  };
  for (const Case& c : {Case{true, "%PR?C2"}, Case{false, "%PR?"}}) {
    settings.Checksum = c.checksum;
    port.written.clear();
    terminal_log.Clear();
    link.SetOperationKind(OperationKind::EepromReadAll);
    std::string input = "%PR?";
    terminal.OnEnter(input);
    EXPECT_EQ(port.written, Lines{c.sent});
    EXPECT_EQ(terminal_log.Lines(), Lines{c.sent});
    EXPECT_EQ(link.operation_kind(), OperationKind::Terminal);
    EXPECT_EQ(input, "");
    EXPECT_TRUE(timer().active);
  }
}

TEST_F(TerminalTest, TypedLinesJoinTheHistoryAndGoOutAsWindows1252) {
  settings.Checksum = false;
  std::string typed = "%PR?\xC3\xB1";  // "ñ" in the box
  Message error;
  terminal.OnEnterTyped(typed, error);
  EXPECT_EQ(port.written, Lines{"%PR?\xF1"});
  EXPECT_EQ(typed, "");
  EXPECT_EQ(terminal.history().Entries(), Lines{"%PR?\xC3\xB1"});
  EXPECT_EQ(terminal_log.Info().back().kind, LogLineKind::Sent);
}

TEST_F(TerminalTest, EnterOnAnEmptyInputDoesNothing) {
  link.SetOperationKind(OperationKind::EepromVerifyLow);
  std::string input;
  terminal.OnEnter(input);
  EXPECT_TRUE(port.written.empty());
  EXPECT_TRUE(terminal_log.Lines().empty());
  EXPECT_EQ(link.operation_kind(), OperationKind::EepromVerifyLow);
  EXPECT_FALSE(timer().active);
}

TEST_F(TerminalTest, AReplyGoesToTheTerminalLogOnly) {
  std::string input = "%PR?";
  terminal.OnEnter(input);
  port.Receive("$.PR\r");
  EXPECT_EQ(terminal_log.Lines(), (Lines{"%PR?C2", "$.PR\r"}));
  EXPECT_TRUE(eeprom_log.Lines().empty());
  EXPECT_TRUE(firmware_log.Lines().empty());
  EXPECT_FALSE(timer().active);
}

TEST_F(TerminalTest, AMissingReplyIsLoggedWithoutADialog) {
  std::string input = "%PR?";
  terminal.OnEnter(input);
  timer().Fire();
  EXPECT_EQ(terminal_log.Lines(), (Lines{"%PR?C2", NoReply()}));
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(work_tabs.Enabled());
}

TEST_F(TerminalTest, UnsolicitedLinesAfterATerminalCommandKeepArriving) {
  std::string input = "%PR?";
  terminal.OnEnter(input);
  port.Receive("$.PR\r");
  port.Receive("LATER\r");
  EXPECT_EQ(terminal_log.Lines().back(), "LATER\r");
}

}  // namespace
}  // namespace tevarro::testing
