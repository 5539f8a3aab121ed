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
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "data" / "INIs")) {
      std::filesystem::copy_file(entry.path(), data.path() / entry.path().filename());
    }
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

}  // namespace
}  // namespace tevarro::testing
