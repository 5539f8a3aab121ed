// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli doctor, run as a process against the simulated decoder (its serial side on a real
// pseudo-terminal, its cable in process): one line per check in order, each fault switch failing
// its own check with its own sentence, --only, and the exit status.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "run_process.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

struct Line {
  std::string check, result, text;
};

std::vector<Line> Lines(const std::string& out) {
  std::vector<Line> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    Line l;
    const auto a = line.find('\t');
    const auto b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) {
      ADD_FAILURE() << "not CHECK<TAB>RESULT<TAB>TEXT: " << line;
      continue;
    }
    lines.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return lines;
}

std::string Results(const std::vector<Line>& lines) {
  std::string results;
  for (const Line& l : lines) results += (results.empty() ? "" : " ") + l.result;
  return results;
}

class CliDoctorTest : public ::testing::Test {
 protected:
  CliDoctorTest() { CopyShippedData(data.path()); }
  std::vector<std::string> Args(std::vector<std::string> args) const {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str(), "doctor"});
    return args;
  }
  TempDir data;
};

TEST_F(CliDoctorTest, TheHealthyDecoderPassesEveryCheckInOrder) {
  const ProcessResult r = RunProcess(Args({"--port", "sim", "--lpt", "sim"}), "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<Line> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out;
  const char* checks[] = {"serial.port", "serial.monitor", "parallel.port", "jtag.idcode", "jtag.chain", "jtag.link"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(lines[i].check, checks[i]);
  EXPECT_EQ(Results(lines), "ok ok ok ok ok ok");
  EXPECT_EQ(lines[3].text, "Las 16 lecturas de identificación dieron 2D4CD041: un STi5510.");
  EXPECT_EQ(lines[4].text, "Hay un dispositivo en la cadena JTAG, como debe ser.");
}

// Every switch at once, each in a process of its own, side by side: the silent monitor's cases
// wait out the reply time-out.
TEST_F(CliDoctorTest, EachFaultSwitchFailsItsOwnCheckWithItsOwnSentence) {
  struct Case {
    const char* fault;
    const char* results;
    std::size_t line;    // the check the switch is about
    const char* starts;  // its sentence's first words
    int exit_code;
  };
  const Case cases[] = {
      {"no-reply", "ok fail ok ok ok ok", 1, "No llegó nada en 15 s a la lectura de una fila", 1},
      {"garbage", "ok fail ok ok ok ok", 1, "Llegaron 10 bytes que no son una respuesta del monitor (80 FE 23 7E", 1},
      {"no-carriage-return", "ok fail ok ok ok ok", 1,
       "El monitor de servicio contestó a la lectura de una fila, pero la respuesta (38 bytes) nunca terminó", 1},
      {"error-replies:1", "ok warn ok ok ok ok", 1, "El monitor de servicio contestó \"$?C0\"", 0},
      {"lpt-dead", "ok ok fail skipped skipped skipped", 2,
       "Decodificador simulado (demostración), en 0378: el registro de datos lee FF se escriba lo que se escriba", 1},
      {"tdo-stuck-high", "ok ok ok fail skipped skipped", 3, "TDO atascado en alto: las 16 lecturas dieron FFFFFFFF", 1},
      {"jtag-no-target", "ok ok ok fail skipped skipped", 3, "TDO atascado en alto", 1},
      {"tdo-stuck-low", "ok ok ok fail skipped skipped", 3, "TDO atascado en bajo: las 16 lecturas dieron 00000000", 1},
      {"tdo-unstable", "ok ok ok fail skipped skipped", 3, "La identificación cambió entre lecturas", 1},
      {"jtag-unknown-cpu", "ok ok ok fail skipped skipped", 3,
       "Todas las lecturas dieron 1D4CD041 (fabricante 020, pieza D4CD, versión 1)", 1},
      {"jtag-chain-two", "ok ok ok warn fail ok", 4, "Hay 2 dispositivos en la cadena JTAG donde se espera uno", 1},
      {"dcu-no-answer", "ok ok ok ok ok fail", 5,
       "El enlace de depuración no contestó a la lectura del registro de estado de la DCU", 1},
  };
  std::vector<std::unique_ptr<ChildProcess>> runs;
  for (const Case& c : cases) {
    runs.push_back(std::make_unique<ChildProcess>(Args({"--port", "sim", "--lpt", "sim", "--fault", c.fault})));
    runs.back()->CloseInput();
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.fault);
    const ProcessResult r = runs[i]->Wait();
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    const std::vector<Line> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(Results(lines), c.results) << r.out;
    EXPECT_EQ(lines[c.line].text.rfind(c.starts, 0), 0u) << lines[c.line].text;
  }
}

TEST_F(CliDoctorTest, OnlyRunsTheGroupsNamedAndSkipsTheOthers) {
  const ProcessResult r = RunProcess(Args({"--lpt", "sim", "--only", "jtag", "--only", "parallel"}), "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::vector<Line> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(Results(lines), "skipped skipped ok ok ok ok");
  EXPECT_EQ(lines[0].text, "No comprobado: se dejó fuera con --only.");

  EXPECT_EQ(RunProcess(Args({"--only", "usb"}), "").exit_code, 2);
  EXPECT_EQ(RunProcess(Args({"--port", "sim", "--fault", "no-such-fault"}), "").exit_code, 2);
  const ProcessResult real = RunProcess(Args({"--port", "/dev/ttyS0", "--fault", "garbage"}), "");
  EXPECT_EQ(real.exit_code, 2);
  EXPECT_NE(real.err.find("--fault makes the simulated decoder misbehave"), std::string::npos) << real.err;
}

// A stop comes between checks: the row read under way gets its answer or its time-out, the checks
// not begun are skipped, and the exit status is the signal's.
TEST_F(CliDoctorTest, SigtermSkipsTheChecksNotBegun) {
  ChildProcess run(Args({"--port", "sim", "--lpt", "sim", "--fault", "no-reply"}));
  run.CloseInput();
  // The first line comes once the signals set the stop request.
  const std::string first = run.ReadOutputLine();
  EXPECT_EQ(first.rfind("serial.port\tok\t", 0), 0u) << first;
  run.Signal(SIGTERM);
  const ProcessResult r = run.Wait();
  EXPECT_EQ(r.exit_code, 143) << r.err;
  const std::vector<Line> lines = Lines(first + "\n" + r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out;
  EXPECT_EQ(Results(lines), "ok fail skipped skipped skipped skipped");
  EXPECT_EQ(lines[2].text, "No comprobado: el diagnóstico se detuvo antes.");
  EXPECT_EQ(r.err, "Diagnóstico detenido.\n");
}

// What a bench without a decoder shows: a port that is not there fails its check and the monitor
// is not asked; a backend that cannot be had fails the parallel check, and the JTAG checks wait.
TEST_F(CliDoctorTest, AMissingPortAndAMissingBackendAreFindingsNotErrors) {
  const std::string missing = data.str() + "ttyUSB9";
  const ProcessResult r =
      RunProcess(Args({"--port", missing, "--lpt", "ppdev:" + data.str() + "parport9"}), "");
  EXPECT_EQ(r.exit_code, 1);
  const std::vector<Line> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out << r.err;
  EXPECT_EQ(Results(lines), "fail skipped fail skipped skipped skipped");
  EXPECT_EQ(lines[0].text, missing + " no existe: conecte el cable o el adaptador USB, o corrija el nombre del puerto.");
  EXPECT_EQ(lines[1].text, "No comprobado: antes ha fallado serial.port; arregle eso primero.");
  EXPECT_NE(lines[2].text.find("parport9"), std::string::npos) << lines[2].text;
}

}  // namespace
}  // namespace tevarro::testing
