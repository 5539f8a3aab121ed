// SPDX-License-Identifier: GPL-3.0-or-later
// What the JTAG operations must refuse before they touch the decoder, and the results that must
// tell the truth, as one table over a session on the simulated decoder's cable: each row sets up
// a situation, runs one operation as the page runs it, and says what the result and its messages
// must be and whether the decoder must be left exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <variant>

#include "jtag/firmware_checksum.h"
#include "shell/safe_file.h"
#include "session/session.h"
#include "support/simulated_cable_session.h"

namespace tevarro {
namespace {

using Said = std::variant<Key, OwnText>;

// Runs the transfers from explicit requests instead of the page's fields and file dialogs, so a
// row can ask for addresses and files the page's own rules might never let through.
struct Rig : testing::SimulatedCableSession {
  Rig() { session->settings.WStartBits = 64; }  // the simulated target answers at once

  JtagReceiveResult Receive(JtagSource source, std::uint64_t address, std::uint64_t length, bool twice = false) {
    JtagReceiveRequest request;
    request.source = source;
    request.address = address;
    request.length = length;
    request.read_twice = twice;
    OperationContext ctx = session->Context();
    return session->jtag_transfers.Receive(request, ctx);
  }
  // The bytes go through a real file in the host's folder, so a send built here takes the same
  // reading path as one given by SendPath. Each call overwrites send.bin.
  JtagSendResult SendBytes(std::uint64_t address, const std::string& bytes) {
    const auto path = host.dir.path() / "send.bin";
    testing::WriteFileBytes(path, bytes);
    return SendPath(address, path.string());
  }
  JtagSendResult SendPath(std::uint64_t address, const std::string& path) {
    JtagSendRequest request;
    request.source = JtagSource::File;
    request.address = address;
    request.file = path;
    // Taken from the settings at the time of the call, so a test that wants the checksum block
    // must set AddFirmwareCRC first.
    request.add_checksum = session->settings.AddFirmwareCRC;
    OperationContext ctx = session->Context();
    return session->jtag_transfers.Send(request, ctx);
  }
  Result Erase(std::uint64_t address, EraseMethod method) {
    OperationContext ctx = session->Context();
    return session->jtag.EraseChip(ChipEraseRequest{address, method, BusyOwner::None}, ctx);
  }
  // Replaces the chip file of chip 1 or 2 (the shipped model's types) and loads it again.
  void ChipFile(int chip, const std::string& body) {
    // Any number but 1 means the second chip. The file name and the section name must both be the
    // chip's type, or the reload would not find the new body.
    const std::string name = chip == 1 ? "AM29LV160DT" : "AM29LV400BB";
    testing::WriteFileBytes(host.dir.path() / (name + ".ini"), "[" + name + "]\n" + body);
    session->configuration.LoadFlashDefinition(chip);
  }
};

bool SameMemories(const sim::DecoderMemories& a, const sim::DecoderMemories& b) {
  return a.eeprom == b.eeprom && a.flash1 == b.flash1 && a.flash2 == b.flash2 && a.ram == b.ram;
}

// True when at least one message of the result carries the given text. The visit picks the
// overload for a Key or an OwnText, so a table row can mix both. A result without messages
// mentions nothing, which makes every never_says entry pass.
bool Mentions(const Result& r, const Said& said) {
  for (const auto& m : r.messages) {
    if (std::visit([&](auto id) { return m.text.Mentions(id); }, said)) return true;
  }
  return false;
}

std::string Firmware(std::size_t size) {
  std::string bytes(size, '\0');
  // The second term shifts the pattern by one for each 4 KiB: offset 0 holds 00 and offset 0x1000
  // holds 01. With i * 7 alone the bytes would repeat every 256, and data written one page off
  // would look right.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 12));
  return bytes;
}

// One row of the table. The setup may be null; the run returns a plain Result so that sends,
// receives and erases fit one type. All entries of says must appear among the messages and none of
// never_says may.
struct Finding {
  const char* name;
  std::function<void(Rig&)> setup;
  std::function<Result(Rig&)> run;
  Outcome outcome;
  std::vector<Said> says;
  std::vector<Said> never_says;
  bool untouched;  // every memory of the decoder as it was, no trap command run
};

// Most rows pair a refusal with the success message that must not come with it, so an operation
// can't fail and still claim that data was sent. Ranges are chosen to cross one limit: 0x7FDFFF00
// + 0x200 ends at 0x7FE00100, 0x100 bytes into flash 1, and 0xFFFFFF00 + 0x200 no longer fits in
// 32 bits.
TEST(JtagFindings, RefuseBeforeTouchingAndTellTheTruth) {
  // Offsets are hexadecimal without a prefix, and a chip of n blocks needs n + 1 keys, the last
  // one being the end: two blocks here, 0 to 0x10000 and 0x10000 to 0x20000. A row's lambda
  // captures this string by reference, so it has to outlive the table.
  const std::string good_blocks = "NumBlocks=2\nblock0=0\nblock1=10000\nblock2=20000\n";
  const Finding findings[] = {
      {"a range running past the chip's end", nullptr,
       [](Rig& r) -> Result { return r.SendBytes(0x60000000, Firmware(0x200000)); }, Outcome::Failed,
       {Key::OutsideFlashChip, OwnText::FlashRangePastChip, Key::ErrorAtAddress}, {Key::DataSent}, true},
      {"a block offset written with 0x", [](Rig& r) { r.ChipFile(2, "NumBlocks=1\nblock0=0\nblock1=0x10000\n"); },
       [](Rig& r) -> Result { return r.SendBytes(0x60000000, Firmware(0x100)); }, Outcome::Failed,
       {OwnText::ChipFileRefused, OwnText::ChipFileBadOffset}, {Key::DataSent}, true},
      {"a lower-case block offset, erased by blocks",
       [](Rig& r) { r.ChipFile(2, "NumBlocks=1\nblock0=0\nblock1=1000a\n"); },
       [](Rig& r) -> Result { return r.Erase(0x60000000, EraseMethod::ByBlocks); }, Outcome::Failed,
       {OwnText::ChipFileRefused, OwnText::ChipFileBadOffset}, {}, true},
      {"one block of 2 MiB", [](Rig& r) { r.ChipFile(1, "NumBlocks=1\nblock0=0\nblock1=200000\n"); },
       [](Rig& r) -> Result { return r.SendBytes(0x7FE00000, Firmware(0x140000)); }, Outcome::Failed,
       {OwnText::ChipFileRefused, OwnText::FlashBlockTooLarge}, {Key::DataSent}, true},
      {"NumBlocks=0: no longer a RAM write", [](Rig& r) { r.ChipFile(2, "NumBlocks=0\n"); },
       [](Rig& r) -> Result { return r.SendBytes(0x60000000, Firmware(0x100)); }, Outcome::Failed,
       {OwnText::ChipFileRefused, OwnText::ChipFileBadBlockCount}, {Key::DataSent}, true},
      {"more blocks than block keys", [](Rig& r) { r.ChipFile(2, "NumBlocks=4\nblock0=0\nblock1=4000\n"); },
       [](Rig& r) -> Result { return r.SendBytes(0x60000000, Firmware(0x100)); }, Outcome::Failed,
       {OwnText::ChipFileMissingBlock}, {Key::DataSent}, true},
      // The file's first block starts 16 KiB into the chip: the chip's start lies in no block.
      {"a range starting before the chip's first block",
       [](Rig& r) { r.ChipFile(2, "NumBlocks=2\nblock0=4000\nblock1=6000\nblock2=8000\n"); },
       [](Rig& r) -> Result { return r.SendBytes(0x60000000, Firmware(0x100)); }, Outcome::Failed,
       {Key::OutsideFlashChip}, {Key::DataSent}, true},
      {"a bad chip file refuses the flash table receive too", [](Rig& r) { r.ChipFile(2, "NumBlocks=0\n"); },
       [](Rig& r) -> Result { return r.Receive(JtagSource::FlashTable, 0x60000000, 0x50000); }, Outcome::Failed,
       {OwnText::ChipFileRefused}, {Key::FirmwareRead}, true},
      {"a good chip file of another layout is taken", [&good_blocks](Rig& r) { r.ChipFile(2, good_blocks); },
       [](Rig& r) -> Result { return r.Receive(JtagSource::File, 0x60000000, 0x100); }, Outcome::Done,
       {Key::FirmwareRead}, {OwnText::ChipFileRefused}, true},
      {"a receive past FFFFFFFF", nullptr,
       [](Rig& r) -> Result { return r.Receive(JtagSource::File, 0xFFFFFF00, 0x200); }, Outcome::Failed,
       {Key::BadAddressOrLength}, {Key::FirmwareRead}, true},
      {"a send past FFFFFFFF", nullptr, [](Rig& r) -> Result { return r.SendBytes(0xFFFFFF00, Firmware(0x200)); },
       Outcome::Failed, {Key::BadAddress}, {Key::DataSent}, true},
      {"a RAM write running into flash 1", nullptr,
       [](Rig& r) -> Result { return r.SendBytes(0x7FDFFF00, Firmware(0x200)); }, Outcome::Failed,
       {OwnText::RamRangeIntoFlash}, {Key::DataSent}, true},
      {"an ignored failing block", [](Rig& r) {
         // One failing erase is matched by one Ignore answer below. The send then carries on with
         // the other blocks, so the result is Short, neither Done nor Failed, and memory does
         // change.
         r.decoder.jtag_target().faults.failing_erases = 1;
         r.host.dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Ignore};
       },
       [](Rig& r) -> Result { return r.SendBytes(0x60000000, Firmware(0x6000)); }, Outcome::Short,
       {OwnText::IgnoredBlocksNotWritten}, {Key::DataSent}, false},
      {"unanswered trap polls with verification off",
       [](Rig& r) {
         // With verification off no read-back can catch the problem, so the failure has to come
         // from the unanswered polls themselves.
         r.session->settings.VerificarJtag = false;
         r.decoder.jtag_target().faults.trap_poll_no_answer = true;
       },
       [](Rig& r) -> Result { return r.SendBytes(0x60004000, Firmware(0x2000)); }, Outcome::Failed,
       {Key::ErrorAtAddress}, {Key::DataSent}, false},
      {"a firmware over the read limit", nullptr,
       [](Rig& r) -> Result {
         const auto big = r.host.dir.path() / "big.bin";
         testing::WriteFileBytes(big, "");
         // Sets the size without writing the contents, one byte over the limit. The file must be
         // refused as too large and not reported as in use.
         std::filesystem::resize_file(big, kDefaultMaxReadBytes + 1);
         return r.SendPath(0x7FE00000, big.string());
       },
       Outcome::Failed, {OwnText::FileTooLarge}, {Key::FileInUse}, true},
      {"a folder to send", nullptr,
       [](Rig& r) -> Result { return r.SendPath(0x7FE00000, r.host.dir.str()); }, Outcome::Failed,
       {OwnText::FileIsAFolder}, {Key::FileInUse}, true},
      {"a file that is not there", nullptr,
       [](Rig& r) -> Result { return r.SendPath(0x7FE00000, r.host.dir.str() + "missing.bin"); }, Outcome::Failed,
       {Key::FileInUse}, {}, true},
      {"two reads that differ", [](Rig& r) { r.decoder.jtag_target().faults.bit_flips_on_read = 3; },
       [](Rig& r) -> Result { return r.Receive(JtagSource::File, 0x7FE00000, 0x1000, true); }, Outcome::Failed,
       {OwnText::ReadTwiceDiffer}, {Key::FirmwareRead}, true},
      {"two reads that agree", nullptr,
       [](Rig& r) -> Result { return r.Receive(JtagSource::File, 0x7FE00000, 0x1000, true); }, Outcome::Done,
       {Key::FirmwareRead}, {OwnText::ReadTwiceDiffer}, true},
  };
  // Each row gets a new rig, so faults, chip files and queued dialog answers from one row can't
  // reach the next.
  for (const auto& f : findings) {
    SCOPED_TRACE(f.name);
    Rig rig;
    // A row with nullptr holds an empty std::function, and calling that would throw.
    if (f.setup) f.setup(rig);
    // The snapshot and the command count are taken after the setup, so that only what the
    // operation itself does is held against it.
    const auto before = rig.decoder.MemoriesSnapshot();
    const int commands = rig.decoder.jtag_target().stats().trap_commands;
    const Result r = f.run(rig);
    // Compared by name so that a failure prints readable outcomes; the std::string makes it a
    // comparison of text and not of pointers.
    EXPECT_EQ(OutcomeName(r.outcome), std::string(OutcomeName(f.outcome)));
    for (const auto& said : f.says) EXPECT_TRUE(Mentions(r, said)) << rig.host.dialogs.LastText();
    for (const auto& said : f.never_says) EXPECT_FALSE(Mentions(r, said)) << rig.host.dialogs.LastText();
    // Every message of the result was shown, in order.
    ASSERT_LE(r.messages.size(), rig.host.dialogs.shown.size());
    if (f.untouched) {
      EXPECT_TRUE(SameMemories(rig.decoder.MemoriesSnapshot(), before));
      EXPECT_EQ(rig.decoder.jtag_target().stats().trap_commands, commands);
    }
    // These three hold for every row, refused, failed or done: the DCU reset line is let go, the
    // busy token is free and the work tabs can be used again. An early return that skipped the
    // cleanup would show here.
    EXPECT_FALSE(rig.session->jtag.tap.dcu_reset());
    EXPECT_FALSE(rig.session->busy.Held());
    EXPECT_TRUE(rig.session->work_tabs.Enabled());
  }
}

// Sends a changed firmware with the checksum option on, then computes the expected log lines by
// running the same helper on a copy of the image. The EEPROM log must hold exactly those lines,
// and the JTAG log none of them.
TEST(JtagFindings, TheChecksumBlockIsLoggedWithTheEeprom) {
  Rig rig;
  rig.session->settings.AddFirmwareCRC = true;
  const auto chip = rig.decoder.MemoriesSnapshot().flash1;
  std::string firmware(chip.begin(), chip.begin() + 0x140000);
  // Inverting all eight bits guarantees a byte different from the one on the chip.
  firmware[0x1234] = static_cast<char>(firmware[0x1234] ^ 0xFF);
  ASSERT_TRUE(rig.SendBytes(0x7FE00000, firmware).ok());
  std::vector<std::uint8_t> image(firmware.begin(), firmware.end());
  LogView expected;
  ASSERT_TRUE(PlaceFirmwareChecksumBlock(image, expected));
  EXPECT_EQ(rig.session->eeprom_log.Lines(), expected.Lines());
  for (const auto& line : expected.Lines()) {
    const auto jtag = rig.session->jtag_log.Lines();
    EXPECT_EQ(std::count(jtag.begin(), jtag.end(), line), 0) << line;
  }
}

}  // namespace
}  // namespace tevarro
