// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli jtag, run as a process against the simulated decoder's cable.
#include <gtest/gtest.h>

#include <filesystem>

#include <sstream>

#include "cli/cli_host.h"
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

// Every JTAG fault of the simulated cable, reached from the command line: the command ends (no
// hang), exits 1 and says why; nothing reports success.
TEST_F(CliJtagTest, EveryFailingCableEndsWithItsMessageAndExitOne) {
  const std::string in = work.str() + "in.bin";
  WriteFileBytes(in, std::string(0x2000, '\x5A'));
  const std::string out = work.str() + "out.bin";
  struct Case {
    std::vector<std::string> args;
    std::string said;  // on standard output or standard error
  };
  const Case cases[] = {
      {{"idcode", "--fault", "jtag-no-target"}, "Código de la CPU (IDCODE) : FFFFFFFF"},
      {{"idcode", "--fault", "tdo-stuck-high"}, "¡Código de CPU erroneo!"},
      {{"idcode", "--fault", "tdo-stuck-low"}, "Código de la CPU (IDCODE) : 00000000"},
      {{"idcode", "--fault", "jtag-unknown-cpu"}, "Código de la CPU (IDCODE) : 1D4CD041"},
      {{"receive", "--source", "file", "--address", "40000000", "--length", "1000", "-o", out, "--fault",
        "sending-at-drain"},
       "Se ha producido un error en la dirección :  40000000"},
      {{"receive", "--source", "file", "--address", "40000000", "--length", "1000", "-o", out, "--fault",
        "dropped-acknowledges:1000"},
       "Se ha producido un error en la dirección :  40000000"},
      {{"receive", "--source", "flash", "--read-twice", "-o", out, "--fault", "bit-flips-on-read:1"},
       "Las dos lecturas no coinciden: 1 bytes distintos, el primero en 6000007F."},
      {{"send", "--source", "file", in, "--address", "7FE00000", "--fault", "trap-never-completes"},
       "Se ha producido un error en la dirección : 7FE00000"},
      {{"send", "--source", "file", in, "--address", "7FE00000", "--fault", "trap-poll-no-answer"},
       "Se ha producido un error en la dirección : 7FE00000"},
      {{"send", "--source", "file", in, "--address", "7FE00000", "--fault", "failing-erases:100",
        "--on-block-failure", "ignore"},
       "Datos enviados salvo 1 bloque(s) con fallos, ignorados y sin escribir: 7FE00000."},
      {{"send", "--source", "file", in, "--address", "7FE00000", "--fault", "failing-erases:100",
        "--on-block-failure", "retry"},
       "Error en el envio por Jtag."},
      {{"erase-chip", "--address", "60000000", "--yes", "--fault", "trap-never-completes"},
       "Se produjo un error borrando el chip."},
      {{"erase-chip", "--address", "60000000", "--yes", "--by-blocks", "--fault", "failing-erases:100"},
       "Se produjo un error borrando el bloque :60070000"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"jtag"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--lpt", "sim"});
    SCOPED_TRACE(c.args.front() + " " + c.args[c.args.size() - 1]);
    std::filesystem::remove(out);
    const auto r = Cli(args);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    EXPECT_EQ((r.out + r.err).find("con éxito"), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << "a failed receive writes no file";
  }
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
  // A file: exactly the length asked for, a length the page's field would take as it is.
  auto file = Cli({"jtag", "receive", "--source", "file", "--lpt", "sim", "--address", "7fe00000", "--length", "124",
                   "-o", work.str() + "part.bin"});
  ASSERT_EQ(file.exit_code, 0) << file.err;
  EXPECT_EQ(ReadFileBytes(work.str() + "part.bin").size(), 0x124u);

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

TEST_F(CliJtagTest, WhatThePageWouldChangeOrCannotDoIsRefusedBeforeTheDecoderIsTouched) {
  WriteFileBytes(work.str() + "fw.bin", std::string(0x200000, '\x5A'));
  WriteFileBytes(work.str() + "big.bin", "");
  std::filesystem::resize_file(work.str() + "big.bin", (64u << 20) + 1);
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string says;
  };
  const Case cases[] = {
      // Lengths and addresses the page's fields would round: refused with what they would become.
      {{"receive", "--source", "file", "--length", "1"}, 2, "would use 000000"},  // 1 byte would be none
      {{"receive", "--source", "file", "--length", "ff"}, 2, "would use 0000FC"},
      {{"receive", "--source", "file", "--address", "7FE00001"}, 2, "would use 7FE00000"},
      {{"send", "--source", "eeprom", "--from", "bin", "--length", "7FF", work.str() + "fw.bin"}, 2,
       "would use 0007FC"},
      // Past the top of the address space.
      {{"receive", "--source", "file", "--address", "FFFFFF00", "--length", "200"}, 1,
       "¡ Dirección o longitud incorrecta !"},
      // A range that runs past flash 2's end: nothing erased.
      {{"send", "--source", "file", "--address", "60000000", work.str() + "fw.bin"}, 1,
       "no cabe en la flash 2 (60000000–6007FFFF)"},
      // Files that cannot be sent say why.
      {{"send", "--source", "file", "--address", "7FE00000", work.str()}, 1, "es una carpeta"},
      {{"send", "--source", "file", "--address", "7FE00000", work.str() + "big.bin"}, 1, "más de 67108864 bytes"},
      {{"send", "--source", "file", "--address", "7FE00000", work.str() + "missing.bin"}, 1,
       "otra aplicación lo está usando"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"jtag"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--lpt", "sim", "--sim-state", State()});
    if (c.args[0] == "receive") args.insert(args.end(), {"-o", work.str() + "out.bin"});
    SCOPED_TRACE(args[1] + " " + c.args[2] + " " + c.args.back());
    auto r = Cli(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(work.str() + "out.bin"));
  }
  // The decoder saved after each command is the built-in one: nothing was written to it.
  auto fresh = Cli({"jtag", "idcode", "--lpt", "sim", "--sim-state", work.str() + "fresh"});
  ASSERT_EQ(fresh.exit_code, 0);
  for (const char* memory : {"flash1.bin", "flash2.bin", "eeprom.bin"}) {
    EXPECT_EQ(ReadFileBytes(State() + "/" + memory), ReadFileBytes(work.str() + "fresh/" + memory)) << memory;
  }
}

TEST_F(CliJtagTest, ASignalStopsAReceiveBetweenBlocksAndTheDecoderIsLeftOutOfReset) {
  const std::string out = work.str() + "flash.bin";
  const std::string trace = work.str() + "trace.txt";
  ChildProcess cli({TEVARRO_CLI_PATH, "--data-dir", data.str(), "jtag", "receive", "--source", "file", "--lpt", "sim",
                    "--trace-port", trace, "--sim-state", State(), "--address", "7FE00000", "--length", "200000", "-o",
                    out});
  // The read has begun once its log line is out: 2 MiB then take seconds.
  for (std::string line; (line = cli.ReadOutputLine()) != "Recibiendo datos...";) ASSERT_FALSE(line.empty());
  cli.Signal(SIGINT);
  const ProcessResult r = cli.Wait();
  EXPECT_EQ(r.exit_code, 130) << r.err;
  EXPECT_NE(r.err.find("Leído 7FE00000–"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("–7FFFFFFF sin leer."), std::string::npos) << r.err;
  // The frame is closed before the stop is reported, the port after.
  const auto released = r.out.find("Reset DCU desactivado\nLeído 7FE00000–");
  EXPECT_NE(released, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("sin leer.\nCerrando LPT1\n", released), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(std::filesystem::exists(State() + "/flash1.bin"));  // --sim-state saved
  // The last write to the data register leaves the DCU reset line (bit 3) low.
  const std::string lines = ReadFileBytes(trace);
  const auto last = lines.rfind("W 0378 ");
  ASSERT_NE(last, std::string::npos);
  const int value = std::stoi(lines.substr(last + 7, 2), nullptr, 16);
  EXPECT_EQ(value & 0x08, 0) << lines.substr(last, 9);
}

TEST_F(CliJtagTest, ASignalStopsAFlashSendBetweenBlocksAndTheStateHoldsWhatWasWritten) {
  // The built-in decoder's flash 1, to compare with.
  ASSERT_EQ(Cli({"jtag", "idcode", "--lpt", "sim", "--sim-state", work.str() + "before"}).exit_code, 0);
  const std::string original = ReadFileBytes(work.str() + "before/flash1.bin");
  std::string firmware(original.size(), '\0');
  for (std::size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<char>(original[i] ^ (0x11 + i % 7));
  WriteFileBytes(work.str() + "fw.bin", firmware);
  ChildProcess cli({TEVARRO_CLI_PATH, "--data-dir", data.str(), "jtag", "send", "--source", "file", "--lpt", "sim",
                    "--sim-state", State(), "--address", "7FE00000", work.str() + "fw.bin"});
  // The first block is verified: the stop comes while the next one is under way.
  for (std::string line; (line = cli.ReadOutputLine()) != "¡ Verificación correcta !";) ASSERT_FALSE(line.empty());
  cli.Signal(SIGTERM);
  const ProcessResult r = cli.Wait();
  EXPECT_EQ(r.exit_code, 143) << r.err;
  // "Flash 7FE00000–X escrita; X+1–7FFFFFFF sin escribir."
  const auto said = r.err.find("Flash 7FE00000–");
  ASSERT_NE(said, std::string::npos) << r.err;
  const std::string tail = r.err.substr(said);
  const auto left_at = tail.find("escrita; ");
  ASSERT_NE(left_at, std::string::npos) << tail;
  const std::size_t left = std::stoul(tail.substr(left_at + 9, 8), nullptr, 16) - 0x7FE00000;
  EXPECT_NE(tail.find("–7FFFFFFF sin escribir."), std::string::npos) << tail;
  EXPECT_GT(left, 0u);
  EXPECT_LT(left, firmware.size());
  // What was written is the firmware's, what was left the chip's as it was; saved for the next command.
  const std::string flash1 = ReadFileBytes(State() + "/flash1.bin");
  ASSERT_EQ(flash1.size(), original.size());
  EXPECT_EQ(flash1.substr(0, left), firmware.substr(0, left));
  EXPECT_EQ(flash1.substr(left), original.substr(left));
}

TEST(CliDecisions, TheOptionsAnswerAndARetryIsBounded) {
  std::ostringstream err;
  cli::CliDecisions decisions(err);
  BlockFailure failure;
  failure.block_start = 0x60004000;
  failure.text = Message(Key::VerificationFailed);
  struct Case {
    BlockFailurePolicy policy;
    int attempts;
    AbortRetryIgnore answer;
  };
  const Case cases[] = {
      {BlockFailurePolicy::Abort, 1, AbortRetryIgnore::Abort},   {BlockFailurePolicy::Ignore, 1, AbortRetryIgnore::Ignore},
      {BlockFailurePolicy::Retry, 1, AbortRetryIgnore::Retry},   {BlockFailurePolicy::Retry, kBlockRetryLimit, AbortRetryIgnore::Retry},
      {BlockFailurePolicy::Retry, kBlockRetryLimit + 1, AbortRetryIgnore::Abort},
  };
  for (const auto& c : cases) {
    err.str("");
    decisions.on_block_failure = c.policy;
    failure.attempts = c.attempts;
    EXPECT_EQ(decisions.OnBlockFailure(failure), c.answer) << c.attempts;
    // The question is on standard error as the window would ask it, and a retry given up says so.
    EXPECT_EQ(err.str().rfind("Error en la verificación.\n", 0), 0u) << err.str();
    const bool given_up = c.policy == BlockFailurePolicy::Retry && c.answer == AbortRetryIgnore::Abort;
    EXPECT_EQ(err.str().find("El bloque 60004000 ha fallado 4 veces; se abandona.") != std::string::npos, given_up);
  }
  ChipErase erase;
  erase.text = Message(Key::Attention);
  EXPECT_FALSE(decisions.ConfirmChipErase(erase));
  decisions.confirm_chip_erase = true;
  EXPECT_TRUE(decisions.ConfirmChipErase(erase));
}

}  // namespace
}  // namespace tevarro::testing
