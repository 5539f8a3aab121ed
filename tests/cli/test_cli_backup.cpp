// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli backup and restore, run as processes against the simulated decoder, its memories
// kept between commands in a --sim-state folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <filesystem>
#include <set>
#include <sstream>

#include "run_process.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

namespace fs = std::filesystem;

// Checks that a backup set matches the decoder it came from byte for byte, and that a restore
// writes just what differs. A typical test makes a set, changes the state files or the set itself,
// runs the restore and judges it by exit code, printed text and the files left behind. The three
// names here serve both folders, so a memory can be compared directly with its image. A command
// given --sim-state has to fill the state folder before the helpers can read or alter it. Exit
// code 0 means done or equal, 1 refused, failed or different, 2 a wrong command line.
const char* const kMemories[] = {"eeprom.bin", "flash1.bin", "flash2.bin"};

// GoogleTest builds a new fixture for each test, so the settings, jobs.log and sets of one test
// cannot reach another.
class CliBackupTest : public ::testing::Test {
 protected:
  // The folder members are declared further down but are built before this body runs, so the data
  // folder already exists here.
  CliBackupTest() { CopyShippedData(data.path()); }
  ProcessResult Cli(std::vector<std::string> args) {
    // The program and its data directory go in front, so callers pass just the subcommand and its
    // options. The vector is a copy, and the caller's own stays as it was.
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return RunProcess(args, "");
  }
  // The name is appended with nothing between, so str() has to end in a separator. The jobs.log
  // paths below rely on the same.
  std::string State() const { return work.str() + "state"; }
  std::string Set() const { return work.str() + "set"; }
  // A backup of the demonstration decoder into Set(), its memories saved in State().
  void MakeSet() {
    const ProcessResult r = Cli({"backup", Set(), "--lpt", "sim", "--sim-state", State()});
    // A failed ASSERT leaves this helper and not the test that called it, so later failures in the
    // same test may only follow from this one.
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  // Flips one byte in the simulated memory file at offset.
  void Touch(const std::string& memory, std::size_t offset) {
    std::string bytes = ReadFileBytes(State() + "/" + memory);
    // XOR with a non-zero value is sure to change the byte, whatever it was, and a second call at
    // the same offset puts it back. The offset is not checked and must lie inside the file.
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5A);
    WriteFileBytes(State() + "/" + memory, bytes);
  }
  // A snapshot by value, keyed by file name. Comparing one taken before a command with one taken
  // after shows whether any of the three memories changed.
  std::map<std::string, std::string> StateFiles() const {
    std::map<std::string, std::string> files;
    for (const char* m : kMemories) files[m] = ReadFileBytes(State() + "/" + m);
    return files;
  }
  void ExpectStateEqualsSet() {
    // The comparison sits inside EXPECT_TRUE so that a failure prints the memory's name and not
    // megabytes of raw bytes.
    for (const char* m : kMemories) EXPECT_TRUE(ReadFileBytes(State() + "/" + m) == ReadFileBytes(Set() + "/" + m)) << m;
  }
  // The block addresses the restore erased, from its log.
  static std::set<std::string> ErasedBlocks(const std::string& out) {
    // A set drops order and repeats: it tells which blocks were erased, not how many times or in
    // what sequence.
    std::set<std::string> blocks;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      // rfind with position 0 matches at the start of the line only. The prefix is 18 characters
      // long, so "Borrando bloque : 7FE10000" yields "7FE10000".
      if (line.rfind("Borrando bloque : ", 0) == 0) blocks.insert(line.substr(18));
    }
    return blocks;
  }
  TempDir data;
  TempDir work;
};

TEST_F(CliBackupTest, ABackupPassesSha256sumAndHoldsTheDecodersMemoriesByteForByte) {
  MakeSet();
  for (const char* m : kMemories) {
    EXPECT_TRUE(ReadFileBytes(Set() + "/" + m) == ReadFileBytes(State() + "/" + m)) << m;
  }
  // A fixed size as well, since the comparison above would also hold for two files that are
  // equally wrong in length.
  EXPECT_EQ(fs::file_size(Set() + "/eeprom.bin"), 2048u);
  // The cd lets file names relative to the set resolve. sha256sum exits with 0 only if every
  // listed file is there and matches its digest.
  EXPECT_EQ(std::system(("cd '" + Set() + "' && sha256sum --quiet -c SHA256SUMS").c_str()), 0);
  const std::string manifest = ReadFileBytes(Set() + "/backup.ini");
  // Literals with no comma between them join into one string, so each flash section has to appear
  // as four consecutive lines: name, Start, Size, Chip. The numbers are hexadecimal: 200000 is 2
  // MB and 80000 is 512 KB.
  for (const char* line : {"Processor=STi5510\n", "Idcode=2D4CD041\n", "Model=BCT14xx\n", "[flash1]\nStart=7FE00000\n"
                           "Size=200000\nChip=AM29LV160DT\n", "[flash2]\nStart=60000000\nSize=80000\nChip=AM29LV400BB\n",
                           "ReadTwice=1\n"}) {
    EXPECT_NE(manifest.find(line), std::string::npos) << line << manifest;
  }
  EXPECT_NE(ReadFileBytes(Set() + "/backup.log").find("\tCódigo de la CPU (IDCODE) : 2D4CD041\n"), std::string::npos);

  // A folder that is not empty is refused before the decoder is touched, and left as it was.
  const ProcessResult again = Cli({"backup", Set(), "--lpt", "sim"});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("no está vacía"), std::string::npos) << again.err;
  EXPECT_EQ(again.out.find("Abriendo LPT1"), std::string::npos) << again.out;
  EXPECT_EQ(std::system(("cd '" + Set() + "' && sha256sum --quiet -c SHA256SUMS").c_str()), 0);
}

TEST_F(CliBackupTest, TheEepromCanComeOverTheSerialLinkAndTheEditorsImageIsNotTaken) {
  const ProcessResult r = Cli({"backup", Set(), "--lpt", "sim", "--eeprom-over", "serial", "--port", "sim",
                               "--sim-state", State()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The way the EEPROM travelled must not show in the result: all three images still equal the
  // decoder's memories.
  for (const char* m : kMemories) {
    EXPECT_TRUE(ReadFileBytes(Set() + "/" + m) == ReadFileBytes(State() + "/" + m)) << m;
  }
  EXPECT_EQ(std::system(("cd '" + Set() + "' && sha256sum --quiet -c SHA256SUMS").c_str()), 0);
  // A serial port without --eeprom-over serial is a usage error, not an option quietly ignored.
  EXPECT_EQ(Cli({"backup", work.str() + "other", "--lpt", "sim", "--port", "sim"}).exit_code, 2);
  // Restoring the EEPROM over the serial link is not there yet: said, and nothing written.
  const ProcessResult restore = Cli({"restore", Set(), "--lpt", "sim", "--eeprom-over", "serial", "--port", "sim",
                                     "--sim-state", State(), "--yes"});
  EXPECT_EQ(restore.exit_code, 1);
  EXPECT_NE(restore.err.find("puerto serie"), std::string::npos) << restore.err;
}

TEST_F(CliBackupTest, ReadsThatNeverAgreeFailTheBackupAndOnesThatAgreeOnASecondTryDoNot) {
  // Every flash read flips a bit: no block reads the same twice, and no set is written.
  const ProcessResult flaky = Cli({"backup", Set(), "--lpt", "sim", "--fault", "bit-flips-on-read:100000"});
  EXPECT_EQ(flaky.exit_code, 1);
  EXPECT_NE(flaky.err.find("Copia de seguridad no hecha"), std::string::npos) << flaky.err;
  // Either outcome counts as no set. The existence test comes first because is_empty throws on a
  // path that is not there.
  EXPECT_TRUE(!fs::exists(Set()) || fs::is_empty(Set()));

  // A few flipped reads: the blocks whose reads differed are read again, and the set is right.
  MakeSet();  // the reference: the decoder's memories in State()
  // The folder has to go, because a backup into one that is not empty is refused. The state folder
  // stays as the reference.
  fs::remove_all(Set());
  const ProcessResult few =
      Cli({"backup", Set(), "--lpt", "sim", "--sim-state", State(), "--fault", "bit-flips-on-read:3"});
  ASSERT_EQ(few.exit_code, 0) << few.err;
  // Proves that the fault really struck. Without this, a run in which no read was flipped would
  // pass as well.
  EXPECT_NE(few.out.find("difieren"), std::string::npos) << few.out;
  ExpectStateEqualsSet();
}

TEST_F(CliBackupTest, ADryRunListsExactlyTheChangedBlocksAndTheRestoreWritesOnlyThose) {
  MakeSet();
  Touch("flash1.bin", 0x10005);   // block 7FE10000 (64 KB)
  Touch("flash1.bin", 0x1F0040);  // block 7FFF0000 (32 KB)
  Touch("flash2.bin", 0x4100);    // block 60004000 (8 KB)
  Touch("eeprom.bin", 0x123);     // row 120
  // Taken after the changes, so it is the damaged state that the dry run and the unconfirmed
  // restore must leave alone.
  const auto changed = StateFiles();

  const ProcessResult dry = Cli({"restore", Set(), "--lpt", "sim", "--sim-state", State(), "--dry-run"});
  EXPECT_EQ(dry.exit_code, 1) << dry.err;  // the decoder differs from the set
  // Each line holds memory, start and length in hexadecimal. Offset 4100 in flash 2 is address
  // 60004100, inside the block 60004000-60005FFF, hence 60004000 and 2000. EEPROM offset 123 falls
  // in the 16-byte row at 120, hence 120 and 10.
  EXPECT_EQ(dry.out, "eeprom\t120\t10\nflash1\t7FE10000\t10000\nflash1\t7FFF0000\t8000\nflash2\t60004000\t2000\n");
  EXPECT_TRUE(StateFiles() == changed);
  // Neither the backup nor the dry run writes to the decoder, so no record has been started yet.
  EXPECT_FALSE(fs::exists(data.str() + "jobs.log"));

  // Without --yes and without --dry-run the command is refused as a usage error, and the memories
  // stay as they were.
  const ProcessResult unasked = Cli({"restore", Set(), "--lpt", "sim", "--sim-state", State()});
  EXPECT_EQ(unasked.exit_code, 2);
  EXPECT_TRUE(StateFiles() == changed);

  const ProcessResult restored = Cli({"restore", Set(), "--lpt", "sim", "--sim-state", State(), "--yes"});
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  // Equality of the sets checks both directions: no changed block was missed and no unchanged one
  // was erased. The EEPROM row does not appear, as it is not an erased block.
  EXPECT_EQ(ErasedBlocks(restored.out), (std::set<std::string>{"7FE10000", "7FFF0000", "60004000"}));
  ExpectStateEqualsSet();
  const std::string log = ReadFileBytes(Set() + "/restore.log");
  EXPECT_NE(log.find("\tRestauración completa"), std::string::npos) << log;
  const std::string jobs = ReadFileBytes(data.str() + "jobs.log");
  // The record names the whole range that the restore covered, end address included: 7FE00000 plus
  // 200000 less 1 is 7FFFFFFF. What was really written shows in the counts checked next.
  EXPECT_NE(jobs.find("\trestore\teeprom 000-7FF, flash1 7FE00000-7FFFFFFF, flash2 60000000-6007FFFF\tdone\t"),
            std::string::npos)
      << jobs;
  EXPECT_NE(jobs.find(" blocks=3 rows=1 "), std::string::npos) << jobs;

  // Equal now: a second run finds nothing to write, and a dry run lists nothing.
  const ProcessResult dry_again = Cli({"restore", Set(), "--lpt", "sim", "--sim-state", State(), "--dry-run"});
  EXPECT_EQ(dry_again.exit_code, 0) << dry_again.err;
  EXPECT_EQ(dry_again.out, "");
  const ProcessResult again = Cli({"restore", Set(), "--lpt", "sim", "--sim-state", State(), "--yes"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_TRUE(ErasedBlocks(again.out).empty());
}

TEST_F(CliBackupTest, AnOnlyOptionRestoresThatMemoryAlone) {
  MakeSet();
  Touch("flash2.bin", 0x10);
  Touch("eeprom.bin", 0x10);
  const ProcessResult r = Cli({"restore", Set(), "--lpt", "sim", "--sim-state", State(), "--only", "eeprom", "--yes"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ReadFileBytes(State() + "/eeprom.bin") == ReadFileBytes(Set() + "/eeprom.bin"));
  // Flash 2 was changed too and must still differ, which shows that --only held the restore back.
  EXPECT_FALSE(ReadFileBytes(State() + "/flash2.bin") == ReadFileBytes(Set() + "/flash2.bin"));
  EXPECT_EQ(Cli({"restore", Set(), "--lpt", "sim", "--only", "flash3", "--dry-run"}).exit_code, 2);
}

TEST_F(CliBackupTest, AnUnsoundSetAnotherProcessorAndAnotherLayoutAreRefusedWithNothingWritten) {
  MakeSet();
  // Gives the restore something to write. With equal memories, a refusal and a needless run would
  // both leave the state unchanged.
  Touch("flash2.bin", 0x4100);
  const auto changed = StateFiles();
  const std::string good = work.str() + "good";
  // A pristine copy kept outside the set, from which each case below starts again.
  fs::copy(Set(), good);

  struct Case {
    const char* what;
    std::function<void()> damage;  // done to a fresh copy of the set
    std::vector<std::string> extra;
    // Text that standard error must contain, so that a refusal for some other reason fails the
    // case.
    const char* said;
  };
  const std::vector<Case> cases = {
      {"an image changed", [&] { WriteFileBytes(Set() + "/flash1.bin", std::string(0x200000, '\xFF')); }, {},
       "SHA-256"},
      {"an image cut short",
       [&] {
         const std::string b = ReadFileBytes(Set() + "/flash2.bin");
         WriteFileBytes(Set() + "/flash2.bin", b.substr(0, b.size() - 1));
       },
       {}, "SHA-256"},
      {"no SHA256SUMS", [&] { fs::remove(Set() + "/SHA256SUMS"); }, {}, "SHA256SUMS"},
      {"a manifest without its CRC",
       [&] {
         std::string m = ReadFileBytes(Set() + "/backup.ini");
         // Removes one whole line: 6 characters of "Crc32=", 8 hexadecimal digits and the newline
         // make 15. If the key were missing, erase would throw and the test would fail.
         m.erase(m.find("Crc32="), 15);
         WriteFileBytes(Set() + "/backup.ini", m);
       },
       {}, "Crc32"},
      {"another processor", [] {}, {"--fault", "jtag-sti5512"}, "procesador"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // fs::copy throws on a file that already exists, so the previous case's set must be removed
    // first. This also clears its damage.
    fs::remove_all(Set());
    fs::copy(good, Set());
    c.damage();
    std::vector<std::string> args = {"restore", Set(), "--lpt", "sim", "--sim-state", State(), "--yes"};
    // The processor case leaves the set intact and differs from the others only by these extra
    // arguments.
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProcessResult r = Cli(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Borrando bloque"), std::string::npos) << r.out;
    EXPECT_TRUE(StateFiles() == changed);
  }
  // A damaged set is refused before the decoder is touched at all.
  fs::remove_all(Set());
  fs::copy(good, Set());
  WriteFileBytes(Set() + "/eeprom.bin", std::string(2048, '\0'));
  const ProcessResult damaged = Cli({"restore", Set(), "--lpt", "sim", "--yes"});
  EXPECT_EQ(damaged.exit_code, 1);
  EXPECT_EQ(damaged.out.find("Abriendo LPT1"), std::string::npos) << damaged.out;
  // The set was copied afresh above, so a log here could only come from this run.
  EXPECT_FALSE(fs::exists(Set() + "/restore.log"));

  // Another chip in the configuration: refused, unless forced (then written into its own chip).
  fs::remove_all(Set());
  fs::copy(good, Set());
  // The start addresses are the ones in the set's manifest, so the place of the flashes gives no
  // cause for refusal. The error has to name the chip recorded for flash 2.
  ASSERT_EQ(Cli({"settings", "set", "Model=0", "Flash1Start=7FE00000", "Flash1Type=0", "Flash2Start=60000000",
                 "Flash2Type=0"})
                .exit_code,
            0);
  const ProcessResult layout = Cli({"restore", Set(), "--lpt", "sim", "--sim-state", State(), "--yes"});
  EXPECT_EQ(layout.exit_code, 1);
  EXPECT_NE(layout.err.find("AM29LV400BB"), std::string::npos) << layout.err;
  EXPECT_TRUE(StateFiles() == changed);
}

TEST_F(CliBackupTest, ARestoreStoppedBySigtermHalfwayEndsEqualToTheSetWhenRunAgain) {
  MakeSet();
  // Every block of flash 2 differs.
  WriteFileBytes(State() + "/flash2.bin", std::string(0x80000, '\x3C'));
  // Cli() returns only once the process has ended. This test must read the output and send a
  // signal while it runs, so it spells out the whole command line.
  ChildProcess cli({TEVARRO_CLI_PATH, "--data-dir", data.str(), "restore", Set(), "--lpt", "sim", "--sim-state",
                    State(), "--yes"});
  // Two blocks written, then the stop comes while the next is under way.
  for (int verified = 0; verified < 2;) {
    const std::string line = cli.ReadOutputLine();
    // An empty line fails the test, so the loop does not go on waiting for a verification that may
    // not come.
    ASSERT_FALSE(line.empty());
    if (line == "¡ Verificación correcta !") ++verified;
  }
  cli.Signal(SIGTERM);
  const ProcessResult stopped = cli.Wait();
  // 143 is 128 plus 15, the number of SIGTERM, as shells report it.
  EXPECT_EQ(stopped.exit_code, 143) << stopped.err;
  EXPECT_NE(stopped.err.find("Restauración detenida"), std::string::npos) << stopped.err;
  const std::string half = ReadFileBytes(State() + "/flash2.bin");
  EXPECT_FALSE(half == ReadFileBytes(Set() + "/flash2.bin"));
  // 0x2000 bytes of the filler in a row is 8 KB that the stopped run never reached.
  EXPECT_NE(half.find(std::string(0x2000, '\x3C')), std::string::npos);  // blocks left as they were
  EXPECT_NE(ReadFileBytes(data.str() + "jobs.log").find("\trestore\t"), std::string::npos);
  const std::string jobs = ReadFileBytes(data.str() + "jobs.log");
  EXPECT_NE(jobs.find("\tcancelled\t"), std::string::npos) << jobs;

  const ProcessResult finished = Cli({"restore", Set(), "--lpt", "sim", "--sim-state", State(), "--yes"});
  ASSERT_EQ(finished.exit_code, 0) << finished.err;
  ExpectStateEqualsSet();
  // The second run wrote only what the first had left.
  EXPECT_EQ(ErasedBlocks(finished.out).count("60000000"), 0u);
  const std::string log = ReadFileBytes(Set() + "/restore.log");
  // Both messages are there, so the second run added to the log and did not replace it.
  EXPECT_NE(log.find("Restauración detenida"), std::string::npos);
  EXPECT_NE(log.find("Restauración completa"), std::string::npos);
}

TEST_F(CliBackupTest, EveryWriteToTheDecoderIsRecordedInJobsLog) {
  WriteFileBytes(work.str() + "fw.bin", std::string(0x100, '\x42'));
  ASSERT_EQ(Cli({"jtag", "send", "--source", "file", "--lpt", "sim", "--address", "60000000", work.str() + "fw.bin"})
                .exit_code,
            0);
  ASSERT_EQ(Cli({"jtag", "erase-chip", "--lpt", "sim", "--address", "60000000", "--yes"}).exit_code, 0);
  // Reads write nothing to the decoder, and nothing to the record.
  ASSERT_EQ(Cli({"jtag", "idcode", "--lpt", "sim"}).exit_code, 0);
  const std::string jobs = ReadFileBytes(data.str() + "jobs.log");
  std::istringstream lines(jobs);
  std::vector<std::vector<std::string>> fields;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    // getline gives no cell for an empty field after the last tab, so the count of five below also
    // shows that the last field holds something.
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    fields.push_back(f);
  }
  // Must stop the test on failure, since the rows are indexed below. Two rows for three commands
  // also shows that idcode left none.
  ASSERT_EQ(fields.size(), 2u) << jobs;
  for (const auto& f : fields) {
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0].size(), 20u);  // 2026-12-21T14:00:13Z
    EXPECT_EQ(f[0].back(), 'Z');
    EXPECT_EQ(f[3], "done");
  }
  EXPECT_EQ(fields[0][1], "jtag-send");
  // The file's 0x100 bytes end at 600000FF. The chip erase below covers all 0x80000 bytes and so
  // ends at 6007FFFF.
  EXPECT_EQ(fields[0][2], "flash2 60000000-600000FF");
  EXPECT_EQ(fields[1][1], "chip-erase");
  EXPECT_EQ(fields[1][2], "flash2 60000000-6007FFFF");
}

}  // namespace
}  // namespace tevarro::testing
