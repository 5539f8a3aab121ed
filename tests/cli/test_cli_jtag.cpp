// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli jtag, run as a process against the simulated decoder's cable.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_process.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

class CliJtagTest : public ::testing::Test {
 protected:
  CliJtagTest() {
    // The shipped data directory: its chip and model files describe the simulated decoder.
    CopyShippedData(data.path());
  }
  ProcessResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return RunProcess(args, "");
  }
  std::string State() const { return work.str() + "state"; }
  TempDir data;
  TempDir work;
};

TEST_F(CliJtagTest, IdcodePrintsTheLogAndRecognisesTheProcessor) {
  auto r = Cli({"jtag", "idcode", "--lpt", "sim"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "Abriendo LPT1\nReset DCU activado\nEstado de la DCU : Run-Test/Idle\n"
            "Código de la CPU (IDCODE) : 2D4CD041\nTipo de CPU : STi5510\nReset DCU desactivado\nCerrando LPT1\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Cli({"jtag", "idcode", "--lpt", "floppy"}).exit_code, 2);
}

TEST_F(CliJtagTest, EraseChipNeedsYesAndThenErasesTheChip) {
  auto refused = Cli({"jtag", "erase-chip", "--lpt", "sim", "--sim-state", State(), "--address", "60000000"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("--yes"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(State()));  // nothing touched, nothing saved

  auto erased = Cli({"jtag", "erase-chip", "--lpt", "sim", "--sim-state", State(), "--address", "60000000",
                     "--by-blocks", "--yes"});
  ASSERT_EQ(erased.exit_code, 0) << erased.err;
  EXPECT_NE(erased.out.find("Borrando bloque : 60070000\n"), std::string::npos);
  const std::string flash2 = ReadFileBytes(State() + "/flash2.bin");
  EXPECT_EQ(flash2.size(), 0x80000u);
  EXPECT_EQ(flash2.find_first_not_of('\xFF'), std::string::npos);
  // Flash 1 keeps its firmware.
  EXPECT_NE(ReadFileBytes(State() + "/flash1.bin").find_first_not_of('\xFF'), std::string::npos);
}

TEST_F(CliJtagTest, EraseChipRefusesAnAddressThatStartsNoChip) {
  auto r = Cli({"jtag", "erase-chip", "--lpt", "sim", "--address", "60004000", "--yes"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("¡ La dirección inicial es erronea !"), std::string::npos);
  EXPECT_EQ(Cli({"jtag", "erase-chip", "--lpt", "sim", "--address", "xyz", "--yes"}).exit_code, 2);
}

TEST_F(CliJtagTest, ReceiveWritesWhatWasTakenAndSendBringsItBack) {
  // A file: exactly the length asked for.
  auto file = Cli({"jtag", "receive", "--source", "file", "--lpt", "sim", "--address", "7fe00000", "--length", "123",
                   "-o", work.str() + "part.bin"});
  ASSERT_EQ(file.exit_code, 0) << file.err;
  EXPECT_EQ(ReadFileBytes(work.str() + "part.bin").size(), 0x120u);  // the length field keeps multiples of 4

  // The EEPROM in a chosen format, then sent back changed through --sim-state.
  auto eeprom = Cli({"jtag", "receive", "--source", "eeprom", "--lpt", "sim", "-o", work.str() + "ee.bin", "--to", "bin"});
  ASSERT_EQ(eeprom.exit_code, 0) << eeprom.err;
  std::string bytes = ReadFileBytes(work.str() + "ee.bin");
  ASSERT_EQ(bytes.size(), 2048u);
  bytes[0x100] = '\x42';
  WriteFileBytes(work.str() + "ee2.bin", bytes);
  auto sent = Cli({"jtag", "send", "--source", "eeprom", "--lpt", "sim", "--sim-state", State(), work.str() + "ee2.bin",
                   "--from", "bin"});
  ASSERT_EQ(sent.exit_code, 0) << sent.err;
  EXPECT_EQ(ReadFileBytes(State() + "/eeprom.bin"), bytes);
  EXPECT_EQ(sent.err, "¡ Eeprom escrita con éxito !\n");

  // A file outside both chips goes to RAM.
  WriteFileBytes(work.str() + "ram.bin", "RAMDATA");
  auto ram = Cli({"jtag", "send", "--source", "file", "--lpt", "sim", "--sim-state", State(), "--address", "40100000",
                  work.str() + "ram.bin"});
  ASSERT_EQ(ram.exit_code, 0) << ram.err;
  EXPECT_EQ(ReadFileBytes(State() + "/ram.bin").substr(0x100000, 7), "RAMDATA");
}

TEST_F(CliJtagTest, ReceiveAndSendCheckTheirCommandLine) {
  EXPECT_EQ(Cli({"jtag", "receive", "--source", "eeprom", "--lpt", "sim", "-o", work.str() + "x"}).exit_code, 2);
  EXPECT_EQ(Cli({"jtag", "receive", "--source", "frame", "--lpt", "sim", "-o", work.str() + "x.png"}).exit_code, 2);
  EXPECT_EQ(Cli({"jtag", "send", "--source", "frame", "--lpt", "sim", work.str() + "x"}).exit_code, 2);
  EXPECT_EQ(Cli({"jtag", "send", "--source", "file", "--lpt", "sim", "--on-block-failure", "later", work.str() + "x"})
                .exit_code,
            2);
  // A receive outside the RAM range is refused with the page's message.
  auto bad = Cli({"jtag", "receive", "--source", "ram", "--lpt", "sim", "--address", "30000000", "-o", work.str() + "r"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("¡ Dirección o longitud incorrecta !"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(work.str() + "r"));
}

}  // namespace
}  // namespace tevarro::testing
