// SPDX-License-Identifier: GPL-3.0-or-later
// The backup and restore jobs in one session on the simulated decoder's cable: what the target
// itself saw erased and written, the stop at a safe point and the run that finishes the job, the
// plan put to the user, and the workshop record.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/simulated_cable_session.h"
#include "workshop/backup_set.h"
#include "workshop/job_record.h"

namespace tevarro::testing {
namespace {

namespace fs = std::filesystem;

// Runs backup and restore through one session and judges them by the simulated target: its
// memories, its count of block erases, and the files left on disk. The restore tests first make a
// set, then alter the decoder's memories, so the set holds the expected contents. A log hook
// presses stop at a chosen moment of a running job. The last test needs no decoder and checks the
// text of one record line.
class WorkshopJobsTest : public ::testing::Test {
 protected:
  Session& s() { return *rig.session; }
  OperationContext Ctx() { return s().Context(); }
  std::string Set() const { return work.str() + "set"; }

  void MakeSet() {
    BackupRequest rq;
    rq.dir = Set();
    rq.program_version = "test";
    OperationContext ctx = Ctx();
    const BackupResult r = s().backup.Run(rq, ctx);
    ASSERT_EQ(r.outcome, Outcome::Done) << Render(r.messages.empty() ? Message() : r.messages.back().text, nullptr);
  }
  // Each call builds a fresh request and context, so a second call is a new run over the same set,
  // with nothing carried over in the request.
  RestoreResult Restore(bool dry_run = false) {
    RestoreRequest rq;
    rq.dir = Set();
    rq.dry_run = dry_run;
    OperationContext ctx = Ctx();
    return s().restore.Run(rq, ctx);
  }
  // A running total kept by the target, so tests compare it with a value taken beforehand.
  int BlockErases() { return rig.decoder.jtag_target().stats().block_erases; }
  std::vector<std::uint8_t> SetImage(const char* name) {
    const std::string b = ReadFileBytes(Set() + "/" + name);
    return {b.begin(), b.end()};
  }
  std::vector<std::uint8_t> Flash2() { return rig.decoder.MemoriesSnapshot().flash2; }

  SimulatedCableSession rig;
  TempDir work;
};

TEST_F(WorkshopJobsTest, ARestoreErasesAndProgramsOnlyTheBlocksThatDifferAndEndsEqual) {
  MakeSet();
  // Four changed bytes make three writes: the two in flash 2 share a block, and the EEPROM byte
  // counts as a 16-byte row.
  rig.decoder.WithMemories([](sim::DecoderMemories& m) {
    m.flash1[0x30000] ^= 0x01;  // block 7FE30000
    m.flash2[0x2000] ^= 0x80;   // the 16 KB boot block at 60000000
    m.flash2[0x2001] ^= 0x80;
    m.eeprom[0x7F0] ^= 0xFF;    // row 7F0
  });
  // Taken after the changes: a declined restore must leave the altered contents, not the set's.
  const auto changed = rig.decoder.MemoriesSnapshot();

  // Refused by the user: nothing is written, nothing recorded.
  rig.host.decisions.restore_answer = false;
  // Also serves the accepted run below, because the declined one is shown to add no erases.
  const int erases_before = BlockErases();
  const RestoreResult declined = Restore();
  EXPECT_EQ(declined.outcome, Outcome::Cancelled);
  EXPECT_TRUE(declined.declined);
  ASSERT_EQ(rig.host.decisions.restores_asked.size(), 1u);
  const RestoreConfirmation& asked = rig.host.decisions.restores_asked[0];
  ASSERT_EQ(asked.writes.size(), 3u);
  EXPECT_EQ(asked.writes[0].memory, "eeprom");
  EXPECT_EQ(asked.writes[0].start, 0x7F0u);
  EXPECT_EQ(asked.writes[0].length, 0x10u);
  EXPECT_EQ(asked.writes[1].memory, "flash1");
  EXPECT_EQ(asked.writes[1].start, 0x7FE30000u);
  EXPECT_EQ(asked.writes[2].memory, "flash2");
  EXPECT_EQ(asked.writes[2].start, 0x60000000u);
  EXPECT_EQ(BlockErases(), erases_before);
  EXPECT_TRUE(rig.decoder.MemoriesSnapshot().flash1 == changed.flash1);
  EXPECT_FALSE(fs::exists(s().job_record.Path()));

  rig.host.decisions.restore_answer = true;
  const RestoreResult r = Restore();
  ASSERT_EQ(r.outcome, Outcome::Done);
  // One block in flash 1 and one in flash 2; the EEPROM row is counted in rows_written instead.
  EXPECT_EQ(BlockErases() - erases_before, 2);  // the target saw two block erases, no more
  EXPECT_EQ(r.blocks_written, 2);
  EXPECT_EQ(r.rows_written, 1);
  const auto now = rig.decoder.MemoriesSnapshot();
  EXPECT_TRUE(now.flash1 == SetImage("flash1.bin"));
  EXPECT_TRUE(now.flash2 == SetImage("flash2.bin"));
  EXPECT_TRUE(std::vector<std::uint8_t>(now.eeprom.begin(), now.eeprom.end()) == SetImage("eeprom.bin"));
  const std::string jobs = ReadFileBytes(s().job_record.Path());
  // The tabs on both sides make this match a whole field, not a part of a path or another word.
  EXPECT_NE(jobs.find("\trestore\t"), std::string::npos) << jobs;
  EXPECT_NE(jobs.find("\tdone\t"), std::string::npos) << jobs;
}

TEST_F(WorkshopJobsTest, ARestoreStoppedBetweenBlocksIsFinishedByTheNextRun) {
  MakeSet();
  // Zeroing all of flash 2 gives every block something to restore, which the final erase count
  // relies on.
  rig.decoder.WithMemories([](sim::DecoderMemories& m) { std::fill(m.flash2.begin(), m.flash2.end(), 0x00); });
  const int blocks = s().settings.flash2.NumBlocks;
  rig.host.decisions.restore_answer = true;
  // The stop button, pressed once the third block has been verified.
  int verified = 0;
  // Called while Restore is running. Only passed verifications advance the count, and the equality
  // makes the request once, at the third.
  const int hook = s().jtag_log.appended.Connect([&](const LogEntry& e) {
    if (e.text == Message(Key::VerificationPassed) && ++verified == 3) rig.stop.Request();
  });
  const int erases_before = BlockErases();
  const RestoreResult stopped = Restore();
  // The hook refers to a local variable of this test, while the session belongs to the fixture and
  // outlives it.
  s().jtag_log.appended.Disconnect(hook);
  EXPECT_EQ(stopped.outcome, Outcome::Cancelled);
  const int first_run = BlockErases() - erases_before;
  // Three verified blocks need at least three erases; fewer than all of them shows that the stop
  // took effect before the end.
  EXPECT_GE(first_run, 3);
  EXPECT_LT(first_run, blocks);
  EXPECT_FALSE(Flash2() == SetImage("flash2.bin"));

  rig.stop.Clear();
  const RestoreResult finished = Restore();
  ASSERT_EQ(finished.outcome, Outcome::Done);
  // Measured from before the first run, so a block erased again by the second run would push the
  // total above the number of blocks.
  EXPECT_EQ(BlockErases() - erases_before, blocks);  // every block once over both runs
  EXPECT_TRUE(Flash2() == SetImage("flash2.bin"));
  const std::string log = ReadFileBytes(Set() + "/restore.log");
  // Looked for after the second run, so the log must still hold the first run's line. Its "0" is
  // the row count, as the EEPROM was not changed.
  EXPECT_NE(log.find(Render(Message(OwnText::RestoreStopped, {std::to_string(stopped.blocks_written), "0"}),
                            nullptr)),
            std::string::npos)
      << log;
}

TEST_F(WorkshopJobsTest, ADryRunComparesAndWritesNothing) {
  MakeSet();
  rig.decoder.WithMemories([](sim::DecoderMemories& m) { m.flash2[0x7FFFF] ^= 0x01; });
  const auto before = rig.decoder.MemoriesSnapshot();
  const int erases_before = BlockErases();
  const RestoreResult r = Restore(true);
  EXPECT_EQ(r.outcome, Outcome::Done);
  ASSERT_EQ(r.plan.size(), 1u);
  // Offset 7FFFF is address 6007FFFF, the last byte of the 64 KB block that starts at 60070000,
  // and the plan names the whole block.
  EXPECT_EQ(PlanLine(r.plan[0]), "flash2\t60070000\t10000");
  // A dry run must reach its end without putting the plan to the user.
  EXPECT_TRUE(rig.host.decisions.restores_asked.empty());
  EXPECT_EQ(BlockErases(), erases_before);
  EXPECT_TRUE(rig.decoder.MemoriesSnapshot().flash2 == before.flash2);
  EXPECT_FALSE(fs::exists(Set() + "/restore.log"));
}

TEST_F(WorkshopJobsTest, AStoppedBackupLeavesNoSetAndTheLinksFree) {
  int reads = 0;
  // The stop comes at the first data-receiving entry, when the backup is already under way.
  const int hook = s().jtag_log.appended.Connect([&](const LogEntry& e) {
    if (e.text == Message(Key::ReceivingData) && ++reads == 1) rig.stop.Request();
  });
  BackupRequest rq;
  rq.dir = Set();
  OperationContext ctx = Ctx();
  const BackupResult r = s().backup.Run(rq, ctx);
  s().jtag_log.appended.Disconnect(hook);
  EXPECT_EQ(r.outcome, Outcome::Cancelled);
  EXPECT_FALSE(r.written);
  // Even the folder must be absent, so an interrupted backup cannot be taken for a set.
  EXPECT_FALSE(fs::exists(Set()));
  EXPECT_FALSE(s().busy.Held());
}

TEST(JobRecordText, AFieldCannotStartAnotherFieldOrLine) {
  JobLine line;
  line.operation = "jtag-send";
  line.target = "flash1 7FE00000-7FE000FF";
  line.outcome = Outcome::Short;
  line.detail = "file=a\tb\nc.bin";
  const std::string text = JobLineText(0, line);
  // Time 0 is the epoch: 20 characters of time and the tab that ends the field.
  EXPECT_EQ(text.substr(0, 21), "1970-01-01T00:00:00Z\t");
  // Five fields need four separators, so the tab inside the detail must not come through as a
  // fifth. The same goes for its newline, as one line has just one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 4);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_NE(text.find("\tshort\t"), std::string::npos);
}

}  // namespace
}  // namespace tevarro::testing
