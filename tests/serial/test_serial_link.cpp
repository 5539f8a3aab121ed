// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "serial_link_fixture.h"

namespace tevarro::testing {
namespace {

using Lines = std::vector<std::string>;

// Checks the kind-to-route table against a second copy written as plain conditions. Terminal is
// the starting value, so a kind that no condition names, such as 0, 12 or 255, must fall through
// to it, while 6 becomes EepromRead and 4 FirmwareUpload.
TEST(RouteOfTest, FollowsTheDispatchTable) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end;
  // the cast comes at the call.
  for (int kind = 0; kind <= 255; ++kind) {
    ReplyRoute expected = ReplyRoute::Terminal;
    if (kind == 1 || kind == 6 || kind == 9) expected = ReplyRoute::EepromRead;
    if (kind == 2 || kind == 5 || kind == 7) expected = ReplyRoute::EepromWrite;
    if (kind == 3 || kind == 8 || kind == 10) expected = ReplyRoute::EepromVerify;
    if (kind == 4) expected = ReplyRoute::FirmwareUpload;
    if (kind == 11) expected = ReplyRoute::ParallelPortTest;
    EXPECT_EQ(RouteOf(static_cast<std::uint8_t>(kind)), expected) << "kind " << kind;
  }
}

TEST_F(SerialLinkTest, SendCommandLogsByKindArmsTheTimeoutAndWritesWithoutTerminator) {
  struct Case {
    std::uint8_t kind;
    bool eeprom;
    bool firmware;
  };
  // The log does not follow the route one to one: kind 11 has the route ParallelPortTest but logs
  // to the firmware log, like kind 4. Kinds 0, 12 and 255 appear in the terminal log alone, which
  // receives the command for every kind in this table.
  const Case cases[] = {{1, true, false},  {5, true, false},  {10, true, false}, {4, false, true},
                        {11, false, true}, {0, false, false}, {12, false, false}, {255, false, false}};
  for (const auto& c : cases) {
    eeprom_log.Clear();
    firmware_log.Clear();
    terminal_log.Clear();
    port.written.clear();
    RecordingClient eeprom_client;
    // 99 cannot come from a log that was just cleared, so reading 0 later proves both that
    // OnBeforeSend ran and that it ran before the command was logged.
    std::size_t eeprom_lines_seen_by_client = 99;
    eeprom_client.on_send = [&] { eeprom_lines_seen_by_client = eeprom_log.Lines().size(); };
    // Kinds 1, 5 and 10 belong to the read, write and verify routes in turn, so one client on all
    // three sees the send whichever of them the case uses.
    for (ReplyRoute r : {ReplyRoute::EepromRead, ReplyRoute::EepromWrite, ReplyRoute::EepromVerify})
      link.SetClient(r, &eeprom_client);
    link.SetOperationKind(c.kind);
    link.SendCommand("%EE?00010F1");
    SCOPED_TRACE(int(c.kind));
    EXPECT_EQ(eeprom_log.Lines(), c.eeprom ? Lines{"%EE?00010F1"} : Lines{});
    EXPECT_EQ(firmware_log.Lines(), c.firmware ? Lines{"%EE?00010F1"} : Lines{});
    EXPECT_EQ(terminal_log.Lines(), Lines{"%EE?00010F1"});
    EXPECT_EQ(eeprom_client.sent, c.eeprom ? Lines{"%EE?00010F1"} : Lines{});
    if (c.eeprom) {
      EXPECT_EQ(eeprom_lines_seen_by_client, 0u) << "the status is set before the log line";
    }
    // The client is a local of this pass, while the link lives on into the next one. Its pointers
    // have to be taken out before it is destroyed.
    for (ReplyRoute r : {ReplyRoute::EepromRead, ReplyRoute::EepromWrite, ReplyRoute::EepromVerify})
      link.SetClient(r, nullptr);
    EXPECT_EQ(port.written, Lines{"%EE?00010F1"});
    EXPECT_TRUE(timer().active);
    EXPECT_EQ(timer().interval, 15000);
  }
}

// A write error does not undo the send: the line is logged and the timer armed as usual. An
// operation waiting for a reply therefore still gets its OnReplyTimeout and can finish, instead of
// waiting for an answer to a command that never left.
TEST_F(SerialLinkTest, AFailedWriteIsShownAndTheTimeoutStillEndsTheOperation) {
  port.write_error = "The serial port is not open.";
  RecordingClient client;
  link.SetClient(ReplyRoute::EepromRead, &client);
  link.SetOperationKind(OperationKind::EepromReadAll);
  link.SendCommand("%EE?00010F1");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "error");
  EXPECT_EQ(dialogs.shown[0].text, "The serial port is not open.");
  EXPECT_EQ(eeprom_log.Lines(), Lines{"%EE?00010F1"});
  EXPECT_EQ(terminal_log.Lines(), Lines{"%EE?00010F1"});
  ASSERT_TRUE(timer().active);
  // One Fire is enough here, because no byte has arrived and so no margin for a partial reply is
  // given.
  timer().Fire();
  EXPECT_EQ(client.timeouts, 1) << "the time-out ends the operation";
  EXPECT_EQ(dialogs.LastText(), NoReplyDialog());
}

// Here ShowLinkError returns true, which tells the link that the client has taken the error over.
// In the test above the client returns false, and the same kind of failure goes to a dialog.
TEST_F(SerialLinkTest, AFailedWriteOfARunningOperationIsShownThroughIt) {
  port.write_error = "Writing to the serial port /dev/ttyUSB0 failed.";
  RecordingClient client;
  client.takes_link_errors = true;
  link.SetClient(ReplyRoute::Terminal, &client);
  link.SetOperationKind(OperationKind::Terminal);
  link.SendCommand("%PR?C2");
  EXPECT_EQ(client.link_errors, Lines{"Writing to the serial port /dev/ttyUSB0 failed."});
  EXPECT_TRUE(dialogs.shown.empty()) << "the operation shows it, so that it is part of its result";
}

TEST_F(SerialLinkTest, ALineIsDispatchedOnceWhenItsLastCharacterIsACarriageReturn) {
  RecordingClient client;
  const Lines& lines = client.lines;
  link.SetClient(ReplyRoute::EepromRead, &client);
  link.SetOperationKind(OperationKind::EepromReadAll);
  const std::string reply = "$EE=FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r";
  link.SendCommand("%EE?00010F1");
  // The pieces are characters 0 to 2, 3 to 32, and the rest from 33 on. The carriage return is in
  // the last piece, so the first two must stay in the buffer without reaching the client.
  port.Receive(reply.substr(0, 3));
  port.Receive(reply.substr(3, 30));
  EXPECT_TRUE(lines.empty());
  port.Receive(reply.substr(33));
  EXPECT_EQ(lines, Lines{reply});
  EXPECT_EQ(link.reply_buffer(), "");
  EXPECT_FALSE(timer().active) << "a complete line stops the time-out";
}

TEST_F(SerialLinkTest, LineAssemblyLooksOnlyAtTheLastCharacter) {
  struct Case {
    std::vector<std::string> chunks;
    Lines dispatched;
    std::string left;
  };
  const Case cases[] = {
      // A lone CR is not a line: it stays and becomes the first character of the next one.
      {{"\r", "$.EE\r"}, {"\r$.EE\r"}, ""},
      {{"\r"}, {}, "\r"},
      // A CR inside a chunk does not split it.
      {{"AB\rCD\r"}, {"AB\rCD\r"}, ""},
      // A line feed is no terminator.
      {{"$.EE\n"}, {}, "$.EE\n"},
      {{"$.EE\r\n"}, {}, "$.EE\r\n"},
  };
  for (const auto& c : cases) {
    // Each case gets its own link, because some leave bytes behind: the "\r" kept by the second
    // case would otherwise become the start of the third case's line.
    auto fresh = MakeLink();
    RecordingClient client;
    fresh->SetClient(ReplyRoute::Terminal, &client);
    for (const auto& chunk : c.chunks) port.Receive(chunk);
    EXPECT_EQ(client.lines, c.dispatched);
    EXPECT_EQ(fresh->reply_buffer(), c.left);
  }
}

// A new link has the kind None, which RouteOf sends to Terminal. Bytes that nobody asked for are
// thus shown in the terminal and cannot be taken for an EEPROM reply.
TEST_F(SerialLinkTest, ALineWhileNoOperationRanGoesToTheTerminalRoute) {
  RecordingClient terminal, eeprom;
  link.SetClient(ReplyRoute::Terminal, &terminal);
  link.SetClient(ReplyRoute::EepromRead, &eeprom);
  ASSERT_EQ(link.operation_kind(), OperationKind::None);
  port.Receive("$.PR\r");
  EXPECT_EQ(terminal.lines, Lines{"$.PR\r"});
  EXPECT_TRUE(eeprom.lines.empty());
}

// Time-outs do not use the same table as lines. A line under kind 12 goes to the Terminal route,
// but its time-out is reported to the EepromRead client, the EEPROM log and a dialog, as for None
// and 254.
TEST_F(SerialLinkTest, EachTimeoutBranchReportsWhereItShould) {
  struct Case {
    std::uint8_t kind;
    bool firmware_client_set;
    Lines eeprom, terminal, firmware;
    bool dialog;
    int eeprom_timeouts, firmware_timeouts;
  };
  const std::string none = NoReply();
  // For FirmwareUpload a client takes the time-out over completely, and without one the link logs
  // it and shows the dialog itself. ParallelPortTest does both even though a firmware client is
  // set, and Terminal leaves a log line but no dialog.
  const Case cases[] = {
      {OperationKind::EepromReadAll, false, {none}, {}, {}, true, 1, 0},
      {OperationKind::EepromVerifyRow, false, {none}, {}, {}, true, 1, 0},
      {OperationKind::None, false, {none}, {}, {}, true, 1, 0},
      {12, false, {none}, {}, {}, true, 1, 0},
      {254, false, {none}, {}, {}, true, 1, 0},
      {OperationKind::FirmwareUpload, true, {}, {}, {}, false, 0, 1},
      {OperationKind::FirmwareUpload, false, {}, {}, {none}, true, 0, 0},
      {OperationKind::ParallelPortTest, true, {}, {}, {none}, true, 0, 0},
      {OperationKind::Terminal, true, {}, {none}, {}, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kind));
    auto fresh_link = MakeLink();
    SerialLink& fresh = *fresh_link;
    eeprom_log.Clear();
    terminal_log.Clear();
    firmware_log.Clear();
    dialogs.shown.clear();
    RecordingClient eeprom_client, firmware_client;
    eeprom_client.on_timeout = [&] {
      EXPECT_TRUE(eeprom_log.Lines().empty()) << "the status is cleared before the log line";
    };
    fresh.SetClient(ReplyRoute::EepromRead, &eeprom_client);
    if (c.firmware_client_set) fresh.SetClient(ReplyRoute::FirmwareUpload, &firmware_client);
    fresh.SetOperationKind(c.kind);
    // The timer is armed directly, without SendCommand, so the logs contain nothing but what the
    // time-out writes.
    fresh.RestartReplyTimer(15000);
    // Each link makes its own timer. The newest one belongs to the link of this case, while
    // timer() would return that of the fixture's link.
    timers.created.back()->Fire();
    EXPECT_EQ(eeprom_log.Lines(), c.eeprom);
    EXPECT_EQ(terminal_log.Lines(), c.terminal);
    EXPECT_EQ(firmware_log.Lines(), c.firmware);
    if (c.dialog) {
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].kind, "error");
      EXPECT_EQ(dialogs.shown[0].text, none + "\r\n" + catalogue.Text(Key::NoReplyAdvice));
    } else {
      EXPECT_TRUE(dialogs.shown.empty());
    }
    EXPECT_EQ(eeprom_client.timeouts, c.eeprom_timeouts);
    EXPECT_EQ(firmware_client.timeouts, c.firmware_timeouts);
    EXPECT_FALSE(fresh.ReplyTimerActive());
    EXPECT_EQ(fresh.operation_kind(), c.kind) << "finishing leaves the kind as it was";
  }
}

// The longest wait for a reply is the command's interval plus one margin. The first Fire finds
// "$EE=FFFFFFFF" in the buffer and arms the margin; the "FF" that follows earns no second one, so
// the next Fire ends the operation.
TEST_F(SerialLinkTest, APartialReplyIsBoundedFromTheCommandPlusOneMargin) {
  RecordingClient client;
  const Lines& lines = client.lines;
  link.SetClient(ReplyRoute::EepromRead, &client);
  link.SetOperationKind(OperationKind::EepromReadAll);
  link.SendCommand("%EE?00010F1");
  const int starts = timer().starts;
  port.Receive("$EE=FFFF");
  EXPECT_TRUE(timer().active);
  EXPECT_EQ(timer().interval, 15000);
  port.Receive("FFFF");
  EXPECT_EQ(timer().starts, starts) << "a chunk must not restart the count, or a trickle never ends";
  // The interval from the command is over with a reply under way: it gets the margin, once.
  timer().Fire();
  EXPECT_TRUE(timer().active);
  EXPECT_EQ(timer().interval, SerialLink::kPartialReplyMarginMs);
  EXPECT_EQ(client.timeouts, 0);
  port.Receive("FF");
  // The reply never gets its carriage return: that ends the operation.
  timer().Fire();
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(client.timeouts, 1);
  EXPECT_EQ(eeprom_log.Lines().back(), NoReply());

  // The firmware upload's long wait keeps its length across partial lines.
  link.SetOperationKind(OperationKind::FirmwareUpload);
  // 75000 differs from the interval that SendCommand sets, so an incoming chunk that reset the
  // timer to 15000 would show here.
  link.RestartReplyTimer(75000);
  port.Receive("$");
  EXPECT_TRUE(timer().active);
  EXPECT_EQ(timer().interval, 75000);
}

TEST_F(SerialLinkTest, ATimeoutDropsTheHalfLineSoTheNextReplyArrivesClean) {
  RecordingClient client;
  link.SetClient(ReplyRoute::EepromRead, &client);
  link.SetOperationKind(OperationKind::EepromReadAll);
  link.SendCommand("%EE?00010F1");
  port.Receive("GARB");
  // The first Fire gives "GARB" its margin, the second gives up and empties the buffer. If the
  // buffer were kept, the next reply would be dispatched as "GARB$EE=00\r".
  timer().Fire();
  timer().Fire();
  EXPECT_EQ(link.reply_buffer(), "");
  link.SendCommand("%EE?00010F1");
  port.Receive("$EE=00\r");
  EXPECT_EQ(client.lines, Lines{"$EE=00\r"});
}

// A chunk does not start the timer by itself. Otherwise stray bytes from an idle decoder would end
// in a no-reply error for a command that was never sent.
TEST_F(SerialLinkTest, BytesArrivingWhileNothingIsOutstandingArmNoTimeout) {
  port.Receive("$E");
  EXPECT_FALSE(timer().active);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SerialLinkTest, CommandsSentBackToBackEachRestartTheInterval) {
  // The handler sends the next row from inside the receive event; the peer here answers at once,
  // within the write, so the next reply arrives before the handler has returned.
  int rows = 0;
  bool answer_synchronously = true;
  RecordingClient client;
  link.SetClient(ReplyRoute::EepromRead, &client);
  client.on_line = [&](const std::string&) {
    // The first reply makes rows 1 and sends, the nested reply makes it 2 and sends again, and the
    // third makes it 3 and stops. That gives three writes, counting the one outside the handler.
    if (++rows < 3) {
      const int starts = timer().starts;
      link.SendCommand("%EE?01010F0");
      EXPECT_EQ(timer().starts, starts + 1);
      EXPECT_TRUE(timer().active);
      EXPECT_EQ(timer().interval, 15000);
      // The timer checks have to come before this call: the complete line it delivers stops the
      // timer and runs this handler again before returning.
      if (answer_synchronously) port.Receive("$EE=00\r");
    }
  };
  link.SetOperationKind(OperationKind::EepromReadAll);
  link.SendCommand("%EE?00010F1");
  port.Receive("$EE=00\r");
  EXPECT_EQ(rows, 3) << "a reply delivered inside the handler is not lost";
  EXPECT_EQ(port.written.size(), 3u);
  EXPECT_EQ(link.reply_buffer(), "");
}

TEST_F(SerialLinkTest, ATimeoutDueWhileAnotherOperationHoldsTheLinksWaitsForTheirRelease) {
  RecordingClient terminal;
  link.SetClient(ReplyRoute::Terminal, &terminal);
  link.SetOperationKind(OperationKind::Terminal);
  link.SendCommand("%PR?C2");
  {
    // The lease ends with this block, and its release is what runs the time-out held back. What
    // must not happen yet is checked inside the block, what must happen after it.
    BusyLease jtag(busy, BusyOwner::Jtag);
    ASSERT_TRUE(jtag.taken());
    // Due at a refresh point of the JTAG operation: nothing of the terminal's may happen there.
    timer().Fire();
    EXPECT_EQ(terminal.timeouts, 0);
    EXPECT_EQ(terminal_log.Lines(), Lines{"%PR?C2"}) << "no no-reply text inside another operation";
    EXPECT_TRUE(link.ReplyTimerActive()) << "the wait is not over, only held back";
  }
  EXPECT_EQ(terminal.timeouts, 1);
  EXPECT_EQ(terminal_log.Lines(), (Lines{"%PR?C2", NoReply()}));
  EXPECT_FALSE(link.ReplyTimerActive());
}

TEST_F(SerialLinkTest, ATimeoutHeldBackIsDroppedWhenTheReplyCameMeanwhile) {
  RecordingClient client;
  link.SetClient(ReplyRoute::EepromRead, &client);
  link.SetOperationKind(OperationKind::EepromReadAll);
  link.SendCommand("%EE?00010F1");
  {
    BusyLease jtag(busy, BusyOwner::Jtag);
    timer().Fire();
    // Holding the links delays the time-out but not the reply: the line is dispatched while the
    // JTAG lease is still in force. The release then has to find the wait over and report nothing.
    port.Receive("$EE=00\r");
  }
  EXPECT_EQ(client.lines, Lines{"$EE=00\r"});
  EXPECT_EQ(client.timeouts, 0);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SerialLinkTest, ATimeoutOfTheOperationHoldingTheLinksFiresAtOnce) {
  RecordingClient client;
  link.SetClient(ReplyRoute::EepromRead, &client);
  // The link compares the holder with the operation it is running, not just whether the links are
  // held. An EEPROM transfer must not wait for its own release, since it may need this time-out to
  // end.
  BusyLease transfer(busy, BusyOwner::EepromTransfer);
  link.SetOperationKind(OperationKind::EepromReadAll);
  link.SendCommand("%EE?00010F1");
  timer().Fire();
  EXPECT_EQ(client.timeouts, 1);
}

// The lease is declared outside the inner block so that it outlives the link. Its release comes at
// the end of the test, when a callback still registered for the link would run on a destroyed
// object.
TEST_F(SerialLinkTest, ATimeoutHeldBackDoesNotOutliveTheLink) {
  BusyLease jtag(busy, BusyOwner::Jtag);
  {
    auto short_lived = MakeLink();
    short_lived->SetOperationKind(OperationKind::Terminal);
    short_lived->SendCommand("%PR?C2");
    timers.created.back()->Fire();
  }
  // The release runs what waited; a link that is gone must not be called.
}

TEST_F(SerialLinkTest, TheLinkLeavesThePortWhenDestroyed) {
  {
    SerialLink other{SerialLinkDeps{&port, timers, dialogs, busy}};
    EXPECT_TRUE(port.handler);
  }
  // The port has a single handler. The second link replaced the one set by the fixture's link, and
  // its destructor clears it without putting the earlier one back.
  EXPECT_FALSE(port.handler);
}

}  // namespace
}  // namespace tevarro::testing
