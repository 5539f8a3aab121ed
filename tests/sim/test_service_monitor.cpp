// SPDX-License-Identifier: GPL-3.0-or-later
// The service monitor's grammar, checksums and replies, without a pseudo-terminal.
#include "sim/service_monitor.h"

#include <gtest/gtest.h>

#include "shell/hex.h"

namespace tevarro::sim {
namespace {

using Replies = std::vector<std::string>;

// Feeds text commands to the service monitor and compares whole replies, the closing carriage
// return included. Each test gets a fresh monitor over the fixture's own memories, so a write sent
// as a command can be checked in the array itself. The monitor keeps state between Feed calls (a
// half-received command, an accepted upload, counters, fault switches), so the order of calls
// within a test matters.
class ServiceMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memories.eeprom.fill(0xFF);
    // Each of these bytes holds its own address, so a reply shows where the read began: 00304 is
    // address 003, length 04, and yields 03040506.
    for (int i = 0; i < 16; ++i) memories.eeprom[i] = static_cast<std::uint8_t>(i);
  }
  // Must stay declared before monitor: members are built in this order and monitor is handed this
  // object.
  DecoderMemories memories;
  ServiceMonitor monitor{memories};
};

std::string Row0Reply() { return AppendCommandChecksum("$EE=000102030405060708090A0B0C0D0E0F") + "\r"; }

std::string UploadCommand(const std::string& code, const std::string& address, const std::string& size) {
  return AppendCommandChecksum("%" + code + "=" + address + size + "ABCD");
}

TEST_F(ServiceMonitorTest, AnswersEachCommandOfTheGrammar) {
  const std::string write_row = AppendCommandChecksum("%EE=7F010" + std::string(32, 'A'));
  struct Case {
    std::string command;
    std::string reply;
  };
  // The cases share one monitor and run in order: %DL? succeeds because of the upload just before
  // it. In the last one, 7F8 plus 10 hex bytes would end at 807, beyond the last address 7FF.
  const Case cases[] = {
      {"%EE?00010F1", Row0Reply()},
      {AppendCommandChecksum("%EE?00304"), AppendCommandChecksum("$EE=03040506") + "\r"},
      {write_row, "$.EE\r"},
      {"%PR?C2", "$.PR\r"},
      {UploadCommand("FL", "7FF80000", "00000000"), "$!FL\r"},  // an empty image is refused
      {UploadCommand("DL", "7FE00000", "00001000"), "$.DL\r"},
      {AppendCommandChecksum("%DL?"), "$.DL\r"},
      {AppendCommandChecksum("%FL?"), "$!FL\r"},  // no FL upload was accepted
      {AppendCommandChecksum("%EE?7F810"), "$?C0\r"},  // past the end of the EEPROM
  };
  for (const auto& c : cases) EXPECT_EQ(monitor.Feed(c.command), Replies{c.reply}) << c.command;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(memories.eeprom[0x7F0 + i], 0xAA);
  ASSERT_TRUE(monitor.accepted_upload());
  EXPECT_EQ(monitor.accepted_upload()->command, "DL");
  EXPECT_EQ(monitor.accepted_upload()->address, 0x7FE00000u);
  EXPECT_EQ(monitor.accepted_upload()->size, 0x1000u);
}

TEST_F(ServiceMonitorTest, ABadChecksumGetsTheErrorReplyAndChangesNothing) {
  const auto before = memories.eeprom;
  // The checksums here fit the complement of the XOR of the characters after the lead: P, R and ?
  // give 50^52^3F = 3D, hence C2. The row write needs F3, not F4, and lower-case f1 is refused
  // too.
  const std::string commands[] = {"%EE?00010F2", "%PR?C3", "%EE=00010" + std::string(32, 'F') + "F4",
                                  "%EE?00010f1", UploadCommand("DL", "7FE00000", "00001000").substr(0, 24) + "00"};
  for (const auto& c : commands) EXPECT_EQ(monitor.Feed(c), Replies{"$?C0\r"}) << c;
  EXPECT_EQ(memories.eeprom, before);
  EXPECT_FALSE(monitor.accepted_upload());
  EXPECT_EQ(monitor.stats().bad_checksums, 5);
}

TEST_F(ServiceMonitorTest, FramesCommandsByTheirGrammarWhateverTheChunks) {
  // Two commands in one chunk, one command over three chunks, noise before a lead character.
  EXPECT_EQ(monitor.Feed("%EE?00010F1%PR?C2"), (Replies{Row0Reply(), "$.PR\r"}));
  EXPECT_EQ(monitor.Feed("%EE"), Replies{});
  EXPECT_EQ(monitor.Feed("?000"), Replies{});
  EXPECT_EQ(monitor.Feed("10F1"), Replies{Row0Reply()});
  EXPECT_EQ(monitor.Feed("\r\n  %PR?C2"), Replies{"$.PR\r"});
  EXPECT_FALSE(monitor.HasIncomplete());
}

TEST_F(ServiceMonitorTest, AnIncompleteOrUnknownCommandIsRefused) {
  // Typed without its checksum: answered once the line goes quiet.
  EXPECT_EQ(monitor.Feed("%PR?"), Replies{});
  EXPECT_TRUE(monitor.HasIncomplete());
  EXPECT_EQ(monitor.FlushIncomplete(), Replies{"$?C0\r"});
  // An unknown code, then a good command that cuts it short.
  EXPECT_EQ(monitor.Feed("%XY?12"), Replies{});
  // The new lead character ends the unknown command, so its error reply comes first and the good
  // command is still answered.
  EXPECT_EQ(monitor.Feed("%PR?C2"), (Replies{"$?C0\r", "$.PR\r"}));
  // A row length that is not a number.
  EXPECT_EQ(monitor.Feed("%EE=000ZZ"), Replies{});
  // The length tells how much data follows; with ZZ the command never completes, and only the
  // flush answers it.
  EXPECT_EQ(monitor.FlushIncomplete(), Replies{"$?C0\r"});
}

TEST_F(ServiceMonitorTest, FaultSwitchesChangeTheReplies) {
  monitor.faults.error_replies = 2;
  EXPECT_EQ(monitor.Feed("%PR?C2"), Replies{"$?C0\r"});
  EXPECT_EQ(monitor.Feed("%EE=00010" + std::string(32, '0') + "F3"), Replies{"$?C0\r"});
  // Byte 1 started as 1 and the command carried zeros, so a write would show here.
  EXPECT_EQ(memories.eeprom[1], 1) << "a refused write is not carried out";
  EXPECT_EQ(monitor.Feed("%PR?C2"), Replies{"$.PR\r"});

  monitor.faults.drop_carriage_return = true;
  EXPECT_EQ(monitor.Feed("%PR?C2"), Replies{"$.PR"});
  monitor.faults = {};
  monitor.faults.garbage = true;
  const auto garbage = monitor.Feed("%PR?C2");
  ASSERT_EQ(garbage.size(), 1u);
  EXPECT_EQ(garbage[0].back(), '\r');
  // Garbage must not pass for the regular error reply, though it still ends in a carriage return.
  EXPECT_NE(garbage[0].substr(0, 4), "$?C0");
  monitor.faults = {};
  monitor.faults.no_reply = true;
  EXPECT_EQ(monitor.Feed("%PR?C2"), Replies{});
  monitor.faults = {};
  monitor.faults.parallel_port_bad = true;
  EXPECT_EQ(monitor.Feed("%PR?C2"), Replies{"$!PR\r"});
}

}  // namespace
}  // namespace tevarro::sim
