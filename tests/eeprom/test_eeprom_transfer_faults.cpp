// SPDX-License-Identifier: GPL-3.0-or-later
// An EEPROM transfer against a misbehaving decoder: junk that ends like a reply, a reply that
// trickles in byte by byte, bytes that never end a line.
#include <gtest/gtest.h>

#include <algorithm>

#include "eeprom/eeprom_transfer.h"
#include "transfer_rig.h"

namespace tevarro {
namespace {

using testing::TransferRig;

// Runs EEPROM transfers over an in-process serial port and checks how each one ends: its result,
// the rows in the image and the release of the busy token. Replies arrive only when a test pumps
// or delivers them, and the fake reply timer expires only when a test fires it, so each test sets
// the exact order of replies and time-outs. The garbage tests run once for a read and once for a
// verify.
class GarbageReplies : public ::testing::TestWithParam<EepromDirection> {};

TEST_P(GarbageReplies, AreFailedRowsRetriedToTheLimitAndNeverStored) {
  TransferRig rig;
  // A known row of 32 hex digits, so that any junk stored in its place would show.
  rig.image.SetRowText(0, std::string(32, 'F'));
  rig.monitor.faults.garbage = true;
  rig.Start(GetParam());
  rig.Pump();
  EXPECT_EQ(rig.port.written().size(), 10u) << "the same row, asked ten times";
  EXPECT_EQ(rig.result().ending, EepromEnding::RetryLimit);
  EXPECT_EQ(rig.ImageRow(0), std::string(32, 'F'));
  EXPECT_EQ(static_cast<int>(rig.result().differing_rows.size()), 0);
  EXPECT_FALSE(rig.busy.Held());
}

TEST_P(GarbageReplies, ThatStopAreForgottenOnceAGoodRowArrives) {
  TransferRig rig;
  // The image starts equal to the decoder's memory, so a verify has no real difference to report.
  for (int r = 0; r < EepromImage::kRows; ++r) rig.image.SetRowText(r, rig.MemoryRow(r));
  rig.monitor.faults.garbage = true;
  rig.Start(GetParam());
  // Three bad replies stay below the limit of ten, so the transfer is still running when the good
  // ones begin.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(rig.Pump(1), 1);
  EXPECT_EQ(rig.transfer.ErrorCount(), 3);
  rig.monitor.faults.garbage = false;
  rig.Pump();
  EXPECT_EQ(rig.result().outcome, Outcome::Done);
  EXPECT_EQ(static_cast<int>(rig.result().differing_rows.size()), 0);
  for (int r = 0; r < EepromImage::kRows; ++r) ASSERT_EQ(rig.ImageRow(r), rig.MemoryRow(r)) << r;
}

INSTANTIATE_TEST_SUITE_P(ReadAndVerify, GarbageReplies,
                         ::testing::Values(EepromDirection::Read, EepromDirection::Verify));

TEST(EepromTransferFaults, AReplyTricklingInByteByByteEndsByTheTimeOut) {
  // A decoder that sends one byte every 5 s: time is counted here, the reply timer firing when
  // the interval it was last started with has passed.
  TransferRig rig;
  rig.Start(EepromDirection::Read);
  // Feeding the monitor directly yields the whole reply without delivering it, so the loop can
  // hand it over in pieces.
  const std::string reply = rig.monitor.Feed(rig.port.written().at(0)).at(0);
  auto& timer = rig.reply_timer();
  long now = 0, started_at = 0;
  int starts = timer.starts;
  std::size_t sent = 0;
  while (rig.transfer.running() && sent < reply.size()) {
    if (timer.starts != starts) {
      starts = timer.starts;
      started_at = now;
    }
    const long due = started_at + timer.interval;
    // The timer wins a tie with the next byte: due at 15000 with now at 10000, it fires before a
    // third byte is sent.
    if (timer.active && due <= now + 5000) {
      now = due;
      timer.Fire();
    } else {
      now += 5000;
      rig.port.Deliver(reply.substr(sent++, 1));
    }
  }
  EXPECT_EQ(rig.result().ending, EepromEnding::TimedOut);
  // If each byte restarted the full wait, the next one would always come first and the time-out
  // would never be reached.
  EXPECT_LE(now, 15000 + SerialLink::kPartialReplyMarginMs);
  EXPECT_FALSE(rig.busy.Held());
}

TEST(EepromTransferFaults, BytesWithoutACarriageReturnAreDroppedAndReportedOnce) {
  TransferRig rig;
  rig.Start(EepromDirection::Read);
  std::size_t longest = 0;
  for (int i = 0; i < 200; ++i) {
    rig.port.Deliver(std::string(100, 'A'));
    // Sampled after each delivery, because a buffer that is dropped along the way could look small
    // at the end.
    longest = std::max(longest, rig.link.reply_buffer().size());
  }
  EXPECT_LE(longest, SerialLink::kMaxReplyLength);
  const auto& entries = rig.eeprom_log.Entries();
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const LogEntry& e) { return e.text.Mentions(OwnText::ReplyTooLong); }),
            1);
  // Nothing more arrives that could end a line: the time-out ends the transfer.
  rig.reply_timer().Fire();
  rig.reply_timer().Fire();
  EXPECT_EQ(rig.result().ending, EepromEnding::TimedOut);
}

TEST(EepromTransferFaults, APortThatFailsEndsTheTransferAtOnce) {
  TransferRig rig;
  rig.Start(EepromDirection::Read);
  rig.Pump(3);
  rig.link.OnPortError(Message(OwnText::PortWentAway, {"/dev/ttyUSB0"}));
  EXPECT_FALSE(rig.transfer.running());
  EXPECT_FALSE(rig.reply_timer().active);
  EXPECT_FALSE(rig.busy.Held());
  EXPECT_TRUE(rig.dialogs.shown.back().message.Mentions(OwnText::PortWentAway));
  EXPECT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_TRUE(rig.eeprom_log.Entries().back().text.Mentions(OwnText::PortWentAway));
  EXPECT_EQ(rig.result().outcome, Outcome::Failed);
  // Rows 0, 1 and 2 were answered before the port failed.
  EXPECT_EQ(rig.result().first_not_done, 3u);
  ASSERT_EQ(rig.result().messages.size(), 1u) << "the dialog is part of the result";
}

}  // namespace
}  // namespace tevarro
