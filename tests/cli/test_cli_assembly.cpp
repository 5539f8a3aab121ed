// SPDX-License-Identifier: GPL-3.0-or-later
// How tevarro-cli puts the program together, run as processes: the simulated decoder's switches
// on every part of it, one program per state folder, both links of an upload on one decoder, the
// settings' parallel backend, and the decimal separator the window uses too.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <filesystem>

#include "run_process.h"
#include "sim/demo_tables.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// Each test gets its own copy of the shipped data, so settings changed by one run hold for later
// runs of the same test but never reach another test. Every Run is a new process, and only the
// folders carry anything from one to the next.
class CliAssemblyTest : public ::testing::Test {
 protected:
  CliAssemblyTest() { CopyShippedData(data.path()); }
  std::vector<std::string> Cli(std::vector<std::string> args) const {
    // The program path goes first because RunProcess executes its first argument, and the data
    // folder goes ahead of the subcommand.
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return args;
  }
  ProcessResult Run(std::vector<std::string> args, const std::string& input = "") const {
    return RunProcess(Cli(std::move(args)), input);
  }
  std::string Firmware() const {
    // Each byte is i * 13 cut to eight bits, so byte 20 holds 260 - 256 = 4. Neighbouring bytes
    // differ, unlike in a constant fill.
    std::string bytes(1000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13);
    WriteFileBytes(work.path() / "firmware.bin", bytes);
    return work.str() + "firmware.bin";
  }
  // Output and state go to work, apart from the program's own data folder.
  TempDir data, work;
};

TEST_F(CliAssemblyTest, FaultSwitchesReachTheMonitorTheBootLoaderAndTheJtagTarget) {
  ASSERT_EQ(Run({"settings", "set", "RetardoComienzo=200", "RetardoVerificacion=200"}).exit_code, 0);
  const std::string firmware = Firmware();
  struct Case {
    std::vector<std::string> args;
    // Text that must appear somewhere on standard output.
    std::string in_out;
  };
  const Case cases[] = {
      // The service monitor reports its parallel port faulty.
      {{"firmware", "test-lpt", "--port", "sim", "--fault", "parallel-port-bad"}, "%PR?"},
      // The boot loader takes the bytes and finds their sum wrong.
      {{"firmware", "upload", firmware, "--port", "sim", "--lpt", "sim", "--fault", "wrong-byte-sum"}, "$!DL"},
      // The JTAG target answers with an identification nobody knows.
      {{"jtag", "idcode", "--lpt", "sim", "--fault", "jtag-unknown-cpu"}, "1D4CD041"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const auto r = Run(c.args);
    // In these tests 1 means that the command was accepted but could not do its work, and 2 that
    // the command line itself was refused.
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.out.find(c.in_out), std::string::npos) << r.out;
  }
}

TEST_F(CliAssemblyTest, SimulateRefusesTheSwitchesOfThePartsItDoesNotServe) {
  for (const char* fault : {"stuck-busy", "ack-low-at:4", "tdo-stuck-high", "trap-slow:3"}) {
    SCOPED_TRACE(fault);
    // The accepted switch "garbage" comes first, so the check must look at every --fault and name
    // the one at fault.
    const auto r = Run({"simulate", "--fault", "garbage", "--fault", fault});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find(std::string("--fault ") + fault + " acts on the simulated parallel port"), std::string::npos)
        << r.err;
    // A started simulation prints its terminal path first, so empty output shows that it never got
    // that far.
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CliAssemblyTest, ASecondProgramOnOneStateFolderIsRefusedUntilTheFirstEnds) {
  const std::string state = work.str() + "state";
  ChildProcess simulate(Cli({"simulate", "--sim-state", state}));
  // Waiting for this line is what makes the order certain: the first program is up before the
  // others try the folder. Without it they might get there first. A result of 0 from rfind with
  // position 0 means that the line starts with the prefix.
  ASSERT_EQ(simulate.ReadOutputLine().rfind("/dev/pts/", 0), 0u);
  const std::vector<std::string> others[] = {
      {"eeprom", "read", "--port", "sim", "--sim-state", state, "-o", work.str() + "ee.bin", "--to", "bin"},
      {"jtag", "idcode", "--lpt", "sim", "--sim-state", state},
      {"simulate", "--sim-state", state},
  };
  // The refusal must name the folder in quotes, whether the rival command uses the serial link,
  // the parallel link or is another simulation.
  for (const auto& other : others) {
    SCOPED_TRACE(other[0]);
    const auto r = Run(other);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("\"" + state + "\""), std::string::npos) << r.err;
  }
  // The refused read must not have created its output file either.
  EXPECT_FALSE(std::filesystem::exists(work.path() / "ee.bin"));

  simulate.Signal(SIGTERM);
  // A program killed by the signal would report -1 here, so 0 shows that it caught SIGTERM and
  // ended in order. Wait also makes sure that the process is gone before the next one wants the
  // folder.
  EXPECT_EQ(simulate.Wait().exit_code, 0);
  // The very command refused above now succeeds, so the running program was the only obstacle.
  const auto after = Run(others[0]);
  EXPECT_EQ(after.exit_code, 0) << after.err;
}

TEST_F(CliAssemblyTest, AnUploadTakesBothLinksOnOneDecoder) {
  const std::string firmware = Firmware();
  // Each pair joins the simulated decoder to a real link, once on either side.
  for (const auto& links : {std::vector<std::string>{"--port", "/dev/null", "--lpt", "sim"},
                            std::vector<std::string>{"--port", "sim", "--lpt", "direct:378"}}) {
    std::vector<std::string> args = {"firmware", "upload", firmware};
    args.insert(args.end(), links.begin(), links.end());
    const auto r = Run(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("reach two different decoders"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");  // refused before anything was sent
  }
  // One simulated link named, the other not: the simulated decoder answers on both.
  ASSERT_EQ(Run({"settings", "set", "RetardoComienzo=200", "RetardoVerificacion=200"}).exit_code, 0);
  const auto r = Run({"firmware", "upload", firmware, "--lpt", "sim"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(CliAssemblyTest, TheSimulatedDecoderOptionsNeedTheSimulatedDecoder) {
  // The first three lines pair a simulator option with a real link. The last one does use the
  // simulated port, but with a fault name that does not exist.
  const std::vector<std::string> lines[] = {
      {"eeprom", "read", "--port", "/dev/null", "--sim-state", work.str(), "-o", work.str() + "x.bin", "--to", "bin"},
      {"terminal", "--port", "/dev/null", "--fault", "garbage"},
      {"jtag", "idcode", "--lpt", "direct:378", "--fault", "tdo-stuck-low"},
      {"jtag", "idcode", "--lpt", "sim", "--fault", "tdo-stuck-sideways"},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line[0]);
    const auto r = Run(line);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("--"), std::string::npos) << r.err;
  }
}

TEST_F(CliAssemblyTest, WithoutLptTheSettingsChooseTheParallelBackend) {
  // A device path that does not exist makes the choice visible: the error names it only if the
  // setting was followed.
  ASSERT_EQ(Run({"settings", "set", "AccesoParalelo=ppdev:/dev/tevarro-no-such-port"}).exit_code, 0);
  const auto chosen = Run({"jtag", "idcode"});
  EXPECT_EQ(chosen.exit_code, 1);
  EXPECT_NE(chosen.err.find("/dev/tevarro-no-such-port"), std::string::npos) << chosen.err;
  // --lpt wins over the settings.
  EXPECT_EQ(Run({"jtag", "idcode", "--lpt", "sim"}).exit_code, 0);
}

TEST_F(CliAssemblyTest, FrequenciesUseTheLocalesDecimalSeparatorWithoutTheLocaleInstalled) {
  auto export_transponders = [this](const std::string& image, const std::string& locale) {
    std::vector<std::string> args = Cli({"tables", "export", image, "--kind", "flash", "--page", "transponders",
                                         "--format", "txt", "-o", work.str() + "t.txt"});
    // The locale variables of whoever runs the tests are removed first. LC_ALL matters most, since
    // it overrides LC_NUMERIC and would defeat the last case.
    args.insert(args.begin(), {"/usr/bin/env", "-u", "LANG", "-u", "LC_ALL", "-u", "LC_NUMERIC", locale});
    const auto r = RunProcess(args, "");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFileBytes(work.path() / "t.txt");
  };
  // The image holds frequencies in hertz as four bytes, highest first, so this builds the pattern
  // to search for.
  auto big_endian = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const std::string image = work.str() + "flash.bin";
  const auto demo = sim::DemoFlashTableImage();
  std::string bytes(demo.begin(), demo.end());
  WriteFileBytes(image, bytes);
  // The first transponder moved by half a kilohertz, so that its frequency has decimals.
  const std::string text = export_transponders(image, "LC_ALL=C");
  // Skips the line break, the row number 1 and its tab, three characters, to land on the frequency
  // field.
  const std::size_t line = text.find("\n1\t") + 3;
  const std::string khz = text.substr(line, text.find('\t', line) - line);
  // The exported field is in whole kilohertz at this point. A field of 1000 would be sought as
  // 1000000 Hz, stored back as 1000500 and then shown as 1000,5 or 1000.5.
  const auto hz = static_cast<std::uint32_t>(std::stoul(khz) * 1000);
  const auto at = bytes.find(big_endian(hz));
  // Ends the test if the pattern is missing, as replace would throw on npos.
  ASSERT_NE(at, std::string::npos) << khz;
  bytes.replace(at, 4, big_endian(hz + 500));
  WriteFileBytes(image, bytes);
  struct Case {
    const char* locale;
    std::string frequency;
  };
  // The tabs on both sides make the whole field count, so extra digits such as ,500 would fail.
  for (const Case& c : {Case{"LC_ALL=es_ES.UTF-8", "\t" + khz + ",5\t"}, Case{"LC_ALL=C", "\t" + khz + ".5\t"},
                        Case{"LC_NUMERIC=de_DE.UTF-8", "\t" + khz + ",5\t"}}) {
    SCOPED_TRACE(c.locale);
    EXPECT_NE(export_transponders(image, c.locale).find(c.frequency), std::string::npos);
  }
}

}  // namespace
}  // namespace tevarro::testing
