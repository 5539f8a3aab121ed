// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/terminal.h"

#include "shell/hex.h"

#include "serial_link_fixture.h"

namespace tevarro::testing {
namespace {

using Lines = std::vector<std::string>;

// Adds a terminal on top of the fixture's link. The results list is declared before the connection
// that fills it, so it exists before a finished command can be recorded.
class TerminalTest : public SerialLinkTest {
 protected:
  VirtualClock clock;
  FakeOperationContext run{dialogs, clock, busy};
  Terminal terminal{link, terminal_log};
  std::vector<TerminalResult> results;
  int connection = terminal.finished.Connect([this](const TerminalResult& r) { results.push_back(r); });

  // Returns what Start returns: true when the line went out, false when it was empty, refused or
  // stopped beforehand.
  bool Send(const std::string& line, bool checksum = true) {
    return terminal.Start(TerminalCommand{line, checksum}, run.ctx);
  }
};

TEST_F(TerminalTest, EnterSendsTheLineWithOrWithoutTheChecksum) {
  struct Case {
    bool checksum;
    std::string sent;
  };
  for (const Case& c : {Case{true, "%PR?C2"}, Case{false, "%PR?"}}) {
    port.written.clear();
    terminal_log.Clear();
    // Another kind is set on purpose, so that finding Terminal afterwards proves that the command
    // set it, in the second pass as well.
    link.SetOperationKind(OperationKind::EepromReadAll);
    ASSERT_TRUE(Send("%PR?", c.checksum));
    EXPECT_EQ(port.written, Lines{c.sent});
    EXPECT_EQ(terminal_log.Lines(), Lines{c.sent});
    EXPECT_EQ(link.operation_kind(), OperationKind::Terminal);
    EXPECT_TRUE(timer().active);
    EXPECT_TRUE(busy.HeldBy(BusyOwner::Terminal)) << "the links are the command's until its reply";
    // The reply ends the wait and gives the links back, so the next pass starts with nothing held.
    port.Receive("$.PR\r");
    EXPECT_FALSE(busy.Held());
  }
}

// The line end chosen follows the checksum; none is the default, which the service monitor wants.
TEST_F(TerminalTest, TheLineEndingChoiceSendsItsBytesAfterTheChecksum) {
  struct Case {
    LineEnding ending;
    std::string sent;
  };
  for (const Case& c : {Case{LineEnding::None, "%PR?C2"}, Case{LineEnding::Cr, "%PR?C2\r"},
                        Case{LineEnding::Lf, "%PR?C2\n"}, Case{LineEnding::CrLf, "%PR?C2\r\n"}}) {
    port.written.clear();
    // The text is set again in each pass because EnterTyped empties it once the line has been
    // sent.
    std::string typed = "%PR?";
    Message error;
    ASSERT_TRUE(terminal.EnterTyped(typed, true, run.ctx, error, c.ending));
    EXPECT_EQ(port.written, Lines{c.sent});
    EXPECT_EQ(terminal.last_result().sent, c.sent);
    port.Receive("$.PR\r");
  }
  EXPECT_EQ(TerminalCommand{}.ending, LineEnding::None);
}

TEST_F(TerminalTest, TypedLinesJoinTheHistoryAndGoOutAsWindows1252) {
  // The two bytes C3 B1 are the UTF-8 form of the letter and become the single byte F1 on the
  // wire. The history keeps the UTF-8 form, ready to be put back into the box.
  std::string typed = "%PR?\xC3\xB1";  // "ñ" in the box
  Message error;
  EXPECT_TRUE(terminal.EnterTyped(typed, false, run.ctx, error));
  EXPECT_EQ(port.written, Lines{"%PR?\xF1"});
  EXPECT_EQ(typed, "");
  EXPECT_EQ(terminal.history().Entries(), Lines{"%PR?\xC3\xB1"});
  EXPECT_EQ(terminal_log.Info().back().kind, LogLineKind::Sent);
}

// An empty line has to be turned away before anything is changed: kind, log, timer and links all
// stay as they were.
TEST_F(TerminalTest, EnterOnAnEmptyInputDoesNothing) {
  link.SetOperationKind(OperationKind::EepromVerifyLow);
  EXPECT_FALSE(Send(""));
  EXPECT_TRUE(port.written.empty());
  EXPECT_TRUE(terminal_log.Lines().empty());
  EXPECT_EQ(link.operation_kind(), OperationKind::EepromVerifyLow);
  EXPECT_FALSE(timer().active);
  EXPECT_FALSE(busy.Held());
}

TEST_F(TerminalTest, AReplyGoesToTheTerminalLogOnlyAndEndsTheCommand) {
  Send("%PR?");
  port.Receive("$.PR\r");
  EXPECT_EQ(terminal_log.Lines(), (Lines{"%PR?C2", "$.PR\r"}));
  EXPECT_TRUE(eeprom_log.Lines().empty());
  EXPECT_TRUE(firmware_log.Lines().empty());
  EXPECT_FALSE(timer().active);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, Outcome::Done);
  EXPECT_EQ(results[0].sent, "%PR?C2");
  // The reply is kept with its carriage return, just as the link dispatched it.
  EXPECT_EQ(results[0].reply, std::optional<std::string>("$.PR\r"));
}

TEST_F(TerminalTest, AMissingReplyIsLoggedWithoutADialogAndGivesTheLinksBack) {
  Send("%PR?");
  // Nothing has arrived, so one Fire ends the wait. The terminal reports it as a log line and a
  // Failed result without a reply.
  timer().Fire();
  EXPECT_EQ(terminal_log.Lines(), (Lines{"%PR?C2", NoReply()}));
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(busy.Held());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, Outcome::Failed);
  EXPECT_FALSE(results[0].reply);
}

TEST_F(TerminalTest, ALineTypedBeforeTheReplyGoesOutAndRestartsTheWait) {
  Send("%PR?");
  const int starts = timer().starts;
  // The links are already held, but by the terminal itself, so the second line is not refused. It
  // takes over the wait, and the first command gets no result of its own.
  EXPECT_TRUE(Send("%EE?00010"));
  EXPECT_EQ(port.written.size(), 2u);
  EXPECT_EQ(timer().starts, starts + 1);
  port.Receive("$EE=FF\r");
  EXPECT_FALSE(busy.Held());
  ASSERT_EQ(results.size(), 1u) << "one wait, for the command sent last";
  EXPECT_EQ(results[0].sent, AppendCommandChecksum("%EE?00010"));
}

TEST_F(TerminalTest, ACommandWhileAnotherOperationHoldsTheLinksIsRefusedAndNothingGoesOut) {
  BusyLease transfer(busy, BusyOwner::EepromTransfer);
  EXPECT_FALSE(Send("%PR?"));
  EXPECT_TRUE(port.written.empty());
  EXPECT_FALSE(timer().active);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  // The refusal names the holder of the links, so the user knows what to wait for.
  EXPECT_EQ(dialogs.shown[0].message, BusyRefusal(BusyOwner::EepromTransfer));
  EXPECT_EQ(terminal.last_result().outcome, Outcome::Failed);
}

TEST_F(TerminalTest, AStopAskedForBeforeACommandSendsNothing) {
  // A stop requested in advance gives Cancelled and not Failed, and the links are not left held.
  run.stop.Request();
  EXPECT_FALSE(Send("%PR?"));
  EXPECT_TRUE(port.written.empty());
  EXPECT_EQ(terminal.last_result().outcome, Outcome::Cancelled);
  EXPECT_FALSE(busy.Held());
}

TEST_F(TerminalTest, UnsolicitedLinesAfterATerminalCommandKeepArriving) {
  Send("%PR?");
  port.Receive("$.PR\r");
  // The command is over, but its client stays on the route and the kind is still Terminal. The
  // line is therefore logged without producing a second result.
  port.Receive("LATER\r");
  EXPECT_EQ(terminal_log.Lines().back(), "LATER\r");
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(TerminalTest, APortThatGoesAwayEndsTheCommandWithItsMessage) {
  Send("%PR?");
  // The error reaches the link and not the terminal, which must pass it into the running command's
  // result and release the links without waiting for the time-out.
  link.OnPortError(Message(OwnText::PortWentAway, {"/dev/ttyUSB0"}));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, Outcome::Failed);
  ASSERT_EQ(results[0].messages.size(), 1u);
  EXPECT_TRUE(results[0].messages[0].text.Mentions(OwnText::PortWentAway));
  EXPECT_FALSE(busy.Held());
}

}  // namespace
}  // namespace tevarro::testing
