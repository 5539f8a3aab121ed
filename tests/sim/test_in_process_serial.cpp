// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated decoder's in-process serial port as a session's port: the whole stack runs on it
// with no thread and no real time, and the same run always gives the same traffic.
#include <gtest/gtest.h>

#include "session/session.h"
#include "sim/simulated_decoder.h"
#include "support/fake_host.h"

namespace tevarro::sim {
namespace {

struct Traffic {
  std::vector<std::string> traffic;
  std::string row_7f;
};

Traffic ReadTheEepromWithAPausedReply() {
  testing::FakeHost host;
  SimulatedDecoder decoder;
  InProcessSerialPort& port = decoder.in_process_serial();
  Session session(host.Services(&port), host.dir.str());
  session.Start();  // no settings file: the port the backend lists is chosen and opened
  EXPECT_TRUE(port.IsOpen());
  OperationContext ctx = session.Context();
  session.eeprom_transfer.Start(EepromTransferRequest{}, ctx);
  port.Pump(40);
  ServiceMonitorFaults faults;
  faults.split_chunks = 4;
  decoder.SetFaults(faults);
  port.Pump();
  EXPECT_EQ(session.eeprom_transfer.last_result().outcome, tevarro::Outcome::Done);
  EXPECT_FALSE(port.HasUnanswered());
  return {session.terminal_log.Lines(), session.eeprom_image.RowText(0x7F)};
}

TEST(InProcessSerialPort, ASessionReadsTheEepromAndEveryRunIsTheSame) {
  const Traffic first = ReadTheEepromWithAPausedReply();
  const Traffic second = ReadTheEepromWithAPausedReply();
  EXPECT_EQ(first.traffic.size(), 256u);  // 128 commands and their replies
  EXPECT_EQ(first.traffic, second.traffic);
  std::string expected;
  SimulatedDecoder reference;
  const auto memories = reference.MemoriesSnapshot();
  static const char* kHex = "0123456789ABCDEF";
  for (int c = 0; c < 16; ++c) {
    const std::uint8_t b = memories.eeprom[0x7F0 + c];
    expected += kHex[b >> 4];
    expected += kHex[b & 15];
  }
  EXPECT_EQ(first.row_7f, expected);
}

TEST(InProcessSerialPort, NothingIsAnsweredUntilPumpedAndAClosedPortRefusesWrites) {
  SimulatedDecoder decoder;
  InProcessSerialPort& port = decoder.in_process_serial();
  Message error;
  EXPECT_FALSE(port.Write("%PR?C2", error));
  EXPECT_FALSE(error.empty());
  OpenError unused;
  ASSERT_TRUE(port.Open(SerialParameters{}, unused));
  std::string received;
  port.SetReceiveHandler([&](std::string_view chunk) { received += chunk; });
  ASSERT_TRUE(port.Write("%PR?C2", error));
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(port.HasUnanswered());
  EXPECT_EQ(port.Pump(), 1);
  EXPECT_EQ(received, "$.PR\r");
  decoder.SendSerialLine("$.DL\r");  // a line the decoder sends by itself reaches the host too
  EXPECT_EQ(received, "$.PR\r$.DL\r");
}

}  // namespace
}  // namespace tevarro::sim
