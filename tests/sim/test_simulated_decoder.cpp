// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated decoder's serial side through its pseudo-terminal.
#include "sim/simulated_decoder.h"

#include <gtest/gtest.h>

#include "pty_client.h"
#include "shell/hex.h"
#include "support/fakes.h"

namespace tevarro::sim {
namespace {

using testing::PtyClient;

// Talks to the simulated decoder as a program would, through the pseudo-terminal whose path
// StartSerial returns. The fixture fills the EEPROM, starts the serial side and connects a client;
// tests then send commands, compare replies, and look into the decoder for memory contents,
// counters and the accepted upload. Faults are set before the command they are meant to affect.
// The save and load test at the end needs no serial side and works without the fixture.
class SimulatedDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decoder.WithMemories([](DecoderMemories& m) {
      // Neighbouring rows differ under this pattern: row 7F starts with 90 hex and row 7E with 20,
      // so an answer from the wrong neighbour is noticed. It repeats every 256 bytes.
      for (int i = 0; i < 2048; ++i) m.eeprom[i] = static_cast<std::uint8_t>(i * 7);
    });
    std::string error;
    path = decoder.StartSerial(error);
    // A fatal failure in SetUp keeps the test body from running, so no test uses a missing client.
    ASSERT_FALSE(path.empty()) << error;
    client = std::make_unique<PtyClient>(path);
    ASSERT_TRUE(client->ok());
  }

  std::string RowHex(int row) {
    std::string hex;
    // Copies the memories on each call, so the result shows only writes made before it. Row 12 hex
    // covers addresses 120 to 12F.
    const auto m = decoder.MemoriesSnapshot();
    for (int i = 0; i < 16; ++i) hex += IntToHex(m.eeprom[row * 16 + i], 2);
    return hex;
  }

  SimulatedDecoder decoder;
  std::string path;
  std::unique_ptr<PtyClient> client;
};

TEST_F(SimulatedDecoderTest, ReadsAndWritesEepromRowsOverThePseudoTerminal) {
  const std::string reply = client->Ask(AppendCommandChecksum("%EE?7F010"));
  // Four characters of "$EE=", 32 hex digits for sixteen bytes, two checksum digits and the
  // carriage return: 39.
  ASSERT_EQ(reply.size(), 4 + 32 + 2 + 1u);
  EXPECT_EQ(reply.substr(0, 4), "$EE=");
  EXPECT_EQ(reply.substr(4, 32), RowHex(0x7F));
  EXPECT_EQ(reply.back(), '\r') << "the carriage return crosses the line discipline untouched";

  const std::string data = "00112233445566778899AABBCCDDEEFF";
  EXPECT_EQ(client->Ask(AppendCommandChecksum("%EE=12010" + data)), "$.EE\r");
  EXPECT_EQ(RowHex(0x12), data);
  EXPECT_EQ(client->Ask(AppendCommandChecksum("%EE?12010")).substr(4, 32), data);
}

TEST_F(SimulatedDecoderTest, ChecksumsAreCheckedAndLoaderCommandsAnswered) {
  EXPECT_EQ(client->Ask("%EE?00010F0"), "$?C0\r");
  EXPECT_EQ(client->Ask("%PR?C2"), "$.PR\r");
  EXPECT_EQ(client->Ask(AppendCommandChecksum("%PL=FFF820000000200012AB")), "$.PL\r");
  EXPECT_TRUE(decoder.boot_loader_listening());
  // No byte came over the parallel cable: nothing was programmed, and the loader left receive mode.
  EXPECT_EQ(client->Ask(AppendCommandChecksum("%PL?")), "$!PL\r");
  EXPECT_FALSE(decoder.boot_loader_listening());
  // Without its checksum a command is answered once the line has been quiet for a moment.
  EXPECT_EQ(client->Ask("%PR?"), "$?C0\r");
  // Only the wrong F0 counts; the command that came without a checksum got the same reply but
  // leaves the count at 1.
  EXPECT_EQ(decoder.stats().bad_checksums, 1);
  ASSERT_TRUE(decoder.accepted_upload());
  // Checked before the next upload is sent. The size is the second group of eight digits,
  // 00002000; the refused command below has 00200000 there.
  EXPECT_EQ(decoder.accepted_upload()->size, 0x2000u);
  // An image that does not fit the memory its address names is refused.
  EXPECT_EQ(client->Ask(AppendCommandChecksum("%PL=FFF82000002000001234")), "$!PL\r");
}

TEST_F(SimulatedDecoderTest, ASplitReplyArrivesInPieces) {
  ServiceMonitorFaults f;
  f.split_chunks = 3;
  // The pause keeps the pieces of the five-character reply apart; sent back to back, they could be
  // read as one.
  f.split_delay_ms = 150;
  decoder.SetFaults(f);
  client->Send("%PR?C2");
  std::vector<std::string> chunks;
  std::string line;
  while (line.empty() || line.back() != '\r') {
    auto chunk = client->ReadChunk();
    // An empty chunk means nothing more came; leaving here lets a lost carriage return fail the
    // test instead of looping forever.
    if (chunk.empty()) break;
    chunks.push_back(chunk);
    line += chunk;
  }
  EXPECT_EQ(line, "$.PR\r");
  EXPECT_EQ(chunks.size(), 3u);
}

TEST_F(SimulatedDecoderTest, ErrorRunsMissingRepliesAndMissingCarriageReturns) {
  ServiceMonitorFaults f;
  f.error_replies = 2;
  decoder.SetFaults(f);
  EXPECT_EQ(client->Ask("%PR?C2"), "$?C0\r");
  EXPECT_EQ(client->Ask("%PR?C2"), "$?C0\r");
  EXPECT_EQ(client->Ask("%PR?C2"), "$.PR\r");
  // The count runs down with each refused command, so the fault ends by itself.
  EXPECT_EQ(decoder.faults().error_replies, 0);

  f = {};
  f.drop_carriage_return = true;
  decoder.SetFaults(f);
  client->Send("%PR?C2");
  EXPECT_EQ(client->ReadLine(300), "$.PR");

  f = {};
  f.no_reply = true;
  decoder.SetFaults(f);
  client->Send("%PR?C2");
  EXPECT_EQ(client->ReadChunk(500), "");
  decoder.SetFaults({});
  EXPECT_EQ(client->Ask("%PR?C2"), "$.PR\r");
}

TEST_F(SimulatedDecoderTest, StopsAtOnceInTheMiddleOfADelayedReply) {
  ServiceMonitorFaults f;
  f.split_chunks = 2;
  f.split_delay_ms = 60000;
  decoder.SetFaults(f);
  client->Send("%PR?C2");
  // Waiting for the first piece makes sure the decoder is already in its long pause when the stop
  // comes.
  EXPECT_FALSE(client->ReadChunk().empty());
  decoder.StopSerial();  // would hang for a minute if the pause ignored the stop request
  EXPECT_EQ(decoder.serial_path(), "");
}

TEST_F(SimulatedDecoderTest, TheProgramMayCloseAndReopenThePort) {
  // Closes the old end first; assigning the new client directly would open the second before
  // destroying the first.
  client.reset();
  client = std::make_unique<PtyClient>(path);
  ASSERT_TRUE(client->ok());
  EXPECT_EQ(client->Ask("%PR?C2"), "$.PR\r");
}

TEST(SimulatedDecoderStateTest, MemoriesSurviveASaveAndALoad) {
  testing::TempDir dir;
  Message error;
  {
    SimulatedDecoder first;
    first.WithMemories([](DecoderMemories& m) { m.eeprom[0x123] = 0x5A; });
    ASSERT_TRUE(first.SaveState(dir.str(), error)) << Render(error, nullptr);
  }
  SimulatedDecoder second;
  // Shows that a new decoder does not hold 5A there by itself, so the value found later must come
  // from the saved state.
  EXPECT_NE(second.MemoriesSnapshot().eeprom[0x123], 0x5A);
  ASSERT_TRUE(second.LoadState(dir.str(), error)) << Render(error, nullptr);
  EXPECT_EQ(second.MemoriesSnapshot().eeprom[0x123], 0x5A);
}

}  // namespace
}  // namespace tevarro::sim
