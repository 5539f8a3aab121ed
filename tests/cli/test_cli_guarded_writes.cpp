// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli's guarded writes against the simulated decoder: what each write says before it
// starts, the all-FF refusal and --force, and the EEPROM backup taken before an EEPROM write.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "run_process.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

namespace fs = std::filesystem;

// Each test reads the simulated EEPROM, builds an altered image in the work folder, runs a write
// as a separate process and looks at what it said and what it left. Two places hold the evidence:
// the state folder, where the simulator saves its EEPROM between processes, and the backups folder
// under the data folder. ReadDemo has to run before DecoderEeprom is compared with anything,
// because it is the run that fills the state folder. Both temporary folders are new for each test,
// so backup counts start from none.
class CliGuardedWritesTest : public ::testing::Test {
 protected:
  // The TempDir members are declared further down but are already built when this body runs, so
  // their paths can be used here.
  CliGuardedWritesTest() {
    CopyShippedData(data.path());
    fs::create_directory(State());
  }
  ProcessResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return RunProcess(args, "");
  }
  std::string Path(const std::string& name) const { return work.str() + name; }
  // Unlike the TempDir strings this has no separator at its end, so DecoderEeprom adds one.
  std::string State() const { return work.str() + "state"; }
  // The decoder's EEPROM as the simulator saved it at its last exit.
  std::string DecoderEeprom() const { return ReadFileBytes(State() + "/eeprom.bin"); }
  std::vector<fs::path> Backups() const {
    std::vector<fs::path> files;
    // No folder counts as no backups: a refused write or one with --no-backup may never create it,
    // and directory_iterator would throw on a missing path.
    if (!fs::exists(data.str() + "backups")) return files;
    for (const auto& e : fs::directory_iterator(data.str() + "backups")) files.push_back(e.path());
    // The order in which a directory is listed is unspecified.
    std::sort(files.begin(), files.end());
    return files;
  }
  // The demonstration EEPROM, read once so that the state folder holds it.
  std::string ReadDemo() {
    auto r = Cli({"eeprom", "read", "--port", "sim", "--sim-state", State(), "-o", Path("demo.bin"), "--to", "bin"});
    // ASSERT_EQ returns without a value and so cannot be used in a function that returns a string;
    // a failed read is recorded and the test goes on.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFileBytes(Path("demo.bin"));
  }
  TempDir data;
  TempDir work;
};

// Each write says, before anything goes out, what goes where from where: target, range, byte
// count and source on the first line of standard error (the window asks the same in a box).
TEST_F(CliGuardedWritesTest, EachWriteNamesTargetRangeCountAndSourceFirst) {
  std::string image = ReadDemo();
  // Address 7D5 lies in row 7D (7D0 to 7DF), the one row the first case writes.
  image[0x7D5] = '\x42';
  WriteFileBytes(Path("edited.bin"), image);
  // 3000 bytes are 0xBB8, so each range below ends at its start plus 0xBB7: 40100000 gives
  // 40100BB7.
  WriteFileBytes(Path("firmware.bin"), std::string(3000, '\x5A'));
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  // The two jtag cases differ only in --address, which decides whether the target is named as RAM
  // or as flash 2. The sentence about reading the EEPROM first belongs to the EEPROM write alone.
  const Case cases[] = {
      {{"eeprom", "write", "--port", "sim", "--range", "row:7D", Path("edited.bin"), "--from", "bin"},
       "tevarro-cli: Se va a escribir en el decodificador: Destino: EEPROM del decodificador (puerto serie) Direcciones: 7D0–7DF "
       "Bytes: 16 (0x10) Origen: el archivo " + Path("edited.bin") +
           " Antes se lee la EEPROM actual del decodificador y se guarda en " + data.str() + "backups/."},
      {{"jtag", "send", "--source", "file", "--lpt", "sim", "--address", "40100000", Path("firmware.bin")},
       "tevarro-cli: Se va a escribir en el decodificador: Destino: RAM del decodificador (Jtag) Direcciones: 40100000–40100BB7 "
       "Bytes: 3000 (0xBB8) Origen: el archivo " + Path("firmware.bin")},
      {{"jtag", "send", "--source", "file", "--lpt", "sim", "--address", "60000000", Path("firmware.bin")},
       "tevarro-cli: Se va a escribir en el decodificador: Destino: flash 2 (AM29LV400BB) Direcciones: 60000000–60000BB7 "
       "Bytes: 3000 (0xBB8) Origen: el archivo " + Path("firmware.bin")},
      {{"firmware", "upload", Path("firmware.bin"), "--port", "sim", "--lpt", "sim", "--address", "fff90000"},
       "tevarro-cli: Se va a escribir en el decodificador: Destino: cargador del decodificador, orden FL (paralelo) Direcciones: "
       "FFF90000–FFF90BB7 Bytes: 3000 (0xBB8) Origen: el archivo " + Path("firmware.bin")},
  };
  for (const Case& c : cases) {
    const auto r = Cli(c.args);
    EXPECT_EQ(r.exit_code, 0) << c.args[0] << " " << c.args[1] << ": " << r.err;
    // The whole first line must match, so a message printed ahead of the announcement fails here
    // too.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
  }
  // "Borrar Chip" names the chip and its range before, and says when it has finished.
  const auto erase = Cli({"jtag", "erase-chip", "--lpt", "sim", "--address", "60000000", "--yes"});
  EXPECT_EQ(erase.exit_code, 0) << erase.err;
  // 60000000 to 6007FFFF is 0x80000 bytes, which is 512 KiB.
  EXPECT_NE(erase.err.find("Se borrará la flash 2 (AM29LV400BB): 60000000–6007FFFF, 512 KiB.\n"), std::string::npos)
      << erase.err;
  // Takes the last line: the search starts at size - 2 to step over the final newline and finds
  // the one before it. If there were only one line, npos + 1 would wrap to 0 and give the whole
  // text.
  EXPECT_EQ(erase.err.substr(erase.err.rfind('\n', erase.err.size() - 2) + 1),
            "tevarro-cli: Borrado terminado: flash 2 (AM29LV400BB), 60000000–6007FFFF.\n");
  EXPECT_NE(erase.out.find("Borrado terminado"), std::string::npos) << "the log says it too";
}

TEST_F(CliGuardedWritesTest, AnAllFFImageIsRefusedUnlessForced) {
  const std::string demo = ReadDemo();
  // The length is right for an image, so only the content can cause the refusal.
  WriteFileBytes(Path("blank.bin"), std::string(2048, '\xFF'));
  const auto refused =
      Cli({"eeprom", "write", "--port", "sim", "--sim-state", State(), Path("blank.bin"), "--from", "bin"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "tevarro-cli: La imagen de la EEPROM es toda FF (una EEPROM en blanco): escribirla borraría la configuración del "
            "decodificador. No se ha enviado nada. Para escribirla de todos modos, añada --force.\n");
  EXPECT_EQ(refused.out, "") << "nothing sent, not even the backup read";
  // The refusal is checked on the saved EEPROM as well as on the message.
  EXPECT_EQ(DecoderEeprom(), demo);
  EXPECT_TRUE(Backups().empty());

  // The same over JTAG.
  const auto jtag = Cli({"jtag", "send", "--source", "eeprom", "--lpt", "sim", "--sim-state", State(),
                         Path("blank.bin"), "--from", "bin"});
  EXPECT_EQ(jtag.exit_code, 1);
  EXPECT_EQ(DecoderEeprom(), demo);

  // --force lifts the refusal and --no-backup leaves out the read, so the output opens with a
  // write command (%EE=) and not a query (%EE?).
  const auto forced = Cli({"eeprom", "write", "--port", "sim", "--sim-state", State(), Path("blank.bin"), "--from",
                           "bin", "--force", "--no-backup"});
  EXPECT_EQ(forced.exit_code, 0) << forced.err;
  EXPECT_EQ(forced.out.substr(0, 4), "%EE=") << "--no-backup reads nothing first";
  EXPECT_EQ(DecoderEeprom(), std::string(2048, '\xFF'));
  EXPECT_TRUE(Backups().empty());
}

TEST_F(CliGuardedWritesTest, TheDecodersEepromIsKeptBeforeItIsOverwritten) {
  const std::string demo = ReadDemo();
  std::string image = demo;
  // Addresses 100 to 1FF are 16 whole rows; the rest stays as it was, so the saved EEPROM must
  // equal the image in full.
  for (std::size_t i = 0x100; i < 0x200; ++i) image[i] = '\x11';
  WriteFileBytes(Path("new.bin"), image);
  const auto first = Cli({"eeprom", "write", "--port", "sim", "--sim-state", State(), Path("new.bin"), "--from", "bin"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(DecoderEeprom(), image);
  auto backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  // The name is a UTC time stamp to the second, so two writes within one second would ask for the
  // same name.
  EXPECT_TRUE(std::regex_match(backups[0].filename().string(), std::regex(R"(eeprom-\d{8}T\d{6}Z\.bin)")))
      << backups[0];
  EXPECT_EQ(ReadFileBytes(backups[0].string()), demo) << "the EEPROM as it was before the write";
  EXPECT_NE(first.out.find("EEPROM actual del decodificador guardada en " + backups[0].string() + ".\n"),
            std::string::npos);
  EXPECT_LT(first.out.find("guardada en"), first.out.find("%EE=")) << "kept before the first row is written";

  // A second write (likely within the same second) keeps its own backup: the first one, which
  // holds the EEPROM from before either write, is not replaced.
  WriteFileBytes(Path("again.bin"), demo);
  // This puts the demonstration content back, so the backup it takes must hold the image from the
  // first write.
  const auto second = Cli({"eeprom", "write", "--port", "sim", "--sim-state", State(), Path("again.bin"), "--from", "bin"});
  ASSERT_EQ(second.exit_code, 0) << second.err;
  backups = Backups();
  ASSERT_EQ(backups.size(), 2u);
  // Contents are compared as a sorted pair, because the test does not depend on which of the two
  // names sorts first. The two expected images differ, so a first backup that was overwritten, or
  // the same content kept twice, would fail.
  std::vector<std::string> contents{ReadFileBytes(backups[0].string()), ReadFileBytes(backups[1].string())};
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected{demo, image};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
}

// Over JTAG too: the EEPROM is read through the trap and kept before the write.
TEST_F(CliGuardedWritesTest, AJtagEepromWriteKeepsTheDecodersEepromFirst) {
  const std::string demo = ReadDemo();
  std::string image = demo;
  image[0x300] = '\x5C';
  WriteFileBytes(Path("new.bin"), image);
  // The demonstration was read over the serial port and this goes over the parallel one; the
  // shared state folder makes both reach the same EEPROM.
  const auto r = Cli({"jtag", "send", "--source", "eeprom", "--lpt", "sim", "--sim-state", State(), Path("new.bin"),
                      "--from", "bin"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Antes se lee la EEPROM actual del decodificador y se guarda en " + data.str() + "backups/."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(DecoderEeprom(), image);
  const auto backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(ReadFileBytes(backups[0].string()), demo);
  EXPECT_NE(r.out.find("EEPROM actual del decodificador guardada en " + backups[0].string() + "."), std::string::npos)
      << r.out;

  // The same write with --no-backup adds no file, so the count stays at the one from before.
  const auto skipped = Cli({"jtag", "send", "--source", "eeprom", "--lpt", "sim", "--sim-state", State(),
                            Path("new.bin"), "--from", "bin", "--no-backup"});
  ASSERT_EQ(skipped.exit_code, 0) << skipped.err;
  EXPECT_EQ(Backups().size(), 1u);
}

TEST_F(CliGuardedWritesTest, AWriteWhoseBackupReadFailsSendsNothing) {
  const std::string demo = ReadDemo();
  std::string image = demo;
  // The image must differ from the decoder's content, or a write that went out by mistake would
  // leave no trace in the saved EEPROM.
  image[0x10] = '\x77';
  WriteFileBytes(Path("new.bin"), image);
  // Both faults spoil the backup read until its retries run out: one answers with errors, the
  // other with bytes that are not a reply. They share one state folder, so the first pass must
  // leave the EEPROM untouched for the second.
  for (const char* fault : {"error-replies:10", "garbage"}) {
    const auto r = Cli({"eeprom", "write", "--port", "sim", "--sim-state", State(), "--fault", fault,
                        Path("new.bin"), "--from", "bin"});
    EXPECT_EQ(r.exit_code, 1) << fault;
    EXPECT_NE(r.err.find("No se ha podido leer la EEPROM actual del decodificador para guardar una copia: Se ha "
                         "llegado al limite de reintentos."),
              std::string::npos)
        << fault << ": " << r.err;
    EXPECT_NE(r.err.find("No se ha escrito nada."), std::string::npos) << r.err;
    // Queries (%EE?) may have gone out for the backup; only the write command is ruled out.
    EXPECT_EQ(r.out.find("%EE="), std::string::npos) << fault << ": no row sent";
    EXPECT_EQ(DecoderEeprom(), demo) << fault;
    // A read that failed partway must not leave a file that looks like a backup.
    EXPECT_TRUE(Backups().empty()) << fault;
  }
}

}  // namespace
}  // namespace tevarro::testing
