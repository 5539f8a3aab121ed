// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli firmware upload and test-lpt against the in-process simulated decoder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_process.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

class CliFirmwareUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shortest pauses the settings allow, so that each run takes a moment.
    const auto r = RunProcess(Cli({"settings", "set", "RetardoComienzo=200", "RetardoVerificacion=200",
                                   "RetardoApertura1=50", "RetardoApertura2=50"}),
                              "");
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  std::vector<std::string> Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return args;
  }
  std::string Image(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 8));
    std::ofstream(work.str() + "image.bin", std::ios::binary) << bytes;
    return bytes;
  }
  TempDir data;
  TempDir work;
};

TEST_F(CliFirmwareUploadTest, UploadLandsInTheSimulatedFlashAndTracesEveryAccess) {
  const std::string image = Image(40000);
  const auto r = RunProcess(Cli({"firmware", "upload", work.str() + "image.bin", "--port", "sim", "--lpt", "sim",
                                 "--sim-state", work.str(), "--trace-port", work.str() + "trace.txt"}),
                            "");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 20), "%DL=7FE0000000009C40");
  EXPECT_NE(r.out.find("\nEstado tras apertura y negociación: DNA\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n$.DL\n%DL?C8\n$.DL\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "¡ Actualización completada con éxito !\n");
  EXPECT_EQ(ReadFileBytes(work.str() + "flash1.bin").substr(0, image.size()), image);

  const std::string trace = ReadFileBytes(work.str() + "trace.txt");
  EXPECT_EQ(trace.substr(0, 20), "W 0378 00\nR 037A 0C\n");
  EXPECT_NE(trace.find("W 077A 34\n"), std::string::npos);
}

// A file the upload cannot take is said as what it is, before anything reaches the decoder; the
// page's "in use" words stay for a file that cannot be opened.
TEST_F(CliFirmwareUploadTest, AFileThatCannotBeSentIsNamedForWhatItIs) {
  const std::string large = work.str() + "large.bin";
  std::ofstream(large, std::ios::binary).put('\0');
  std::filesystem::resize_file(large, (64ull << 20) + 1);  // sparse: nothing is written
  struct Case {
    std::string in;
    std::string said;
  };
  const Case cases[] = {
      {large, "el fichero tiene más de 67108864 bytes"},
      {work.str(), "es una carpeta"},
      {work.str() + "missing.bin", "No se puede abrir el archivo porque otra aplicación lo está usando."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const auto r = RunProcess(Cli({"firmware", "upload", c.in, "--port", "sim", "--lpt", "sim"}), "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("%DL="), std::string::npos) << "no loader command went out: " << r.out;
  }
}

// A hand-edited address choice outside the list picks no address: the loader command is not sent
// without one.
TEST_F(CliFirmwareUploadTest, AnAddressChoiceOutsideTheListSendsNothing) {
  Image(3000);
  std::string settings = ReadFileBytes(data.path() / "Tevarro.ini");
  // The file ends inside its one section, [TForm1].
  WriteFileBytes(data.path() / "Tevarro.ini", settings + "FirmDireccion=9\r\n");
  const auto r = RunProcess(Cli({"firmware", "upload", work.str() + "image.bin", "--port", "sim", "--lpt", "sim"}), "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("No hay ninguna dirección de destino elegida"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("%DL"), std::string::npos) << r.out;
  // --address chooses one all the same.
  EXPECT_EQ(RunProcess(Cli({"firmware", "upload", work.str() + "image.bin", "--port", "sim", "--lpt", "sim",
                            "--address", "7FE00000"}),
                       "")
                .exit_code,
            0);
}

TEST_F(CliFirmwareUploadTest, OptionsPickTheLoaderAndFailuresExitOne) {
  Image(3000);
  // FL at FFF90000 is queried at once; a PL command at an address that cannot hold the image is
  // refused, with the refusal on standard error.
  const auto fl = RunProcess(Cli({"firmware", "upload", work.str() + "image.bin", "--port", "sim", "--lpt", "sim",
                                  "--address", "fff90000"}),
                             "");
  EXPECT_EQ(fl.exit_code, 0) << fl.err;
  EXPECT_EQ(fl.out.substr(0, 20), "%FL=FFF9000000000BB8");
  EXPECT_EQ(fl.out.find("Esperando respuesta"), std::string::npos);

  const auto refused = RunProcess(Cli({"firmware", "upload", work.str() + "image.bin", "--port", "sim", "--lpt",
                                       "sim", "--address", "00001000", "--command", "PL"}),
                                  "");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out.substr(0, 4), "%PL=");
  EXPECT_EQ(refused.err, "El decodificador no permite enviar ese archivo a esa dirección.\n");

  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string in_err;
  };
  const Case cases[] = {
      {{"--lpt", "lpt1"}, 2, "--lpt"},
      {{"--lpt", "sim", "--address", "7FE0"}, 2, "--address"},
      {{"--lpt", "sim", "--command", "XL"}, 2, "--command"},
      {{"--lpt", "sim", "--trace-port", work.str() + "no/such/dir/trace"}, 1, "traza del puerto"},
  };
  for (const auto& c : cases) {
    auto args = Cli({"firmware", "upload", work.str() + "image.bin", "--port", "sim"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunProcess(args, "");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.in_err), std::string::npos) << r.err;
  }
  const auto missing = RunProcess(
      Cli({"firmware", "upload", work.str() + "missing.bin", "--port", "sim", "--lpt", "sim"}), "");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "No se puede abrir el archivo porque otra aplicación lo está usando.\n");
}

// Each misbehaviour of the boot loader, reached with --fault: the upload ends by itself with what
// happened on standard error; exit 1 unless the decoder still reports the image programmed.
TEST_F(CliFirmwareUploadTest, EveryBootLoaderFaultEndsTheUploadWithItsMessage) {
  Image(3000);
  // The shortest Busy wait, so that a loader stuck busy is given up quickly.
  ASSERT_EQ(RunProcess(Cli({"settings", "set", "RetardoBusy=50"}), "").exit_code, 0);
  struct Case {
    std::vector<std::string> faults;
    int exit_code;
    std::string in_err;
  };
  const Case cases[] = {
      {{"stuck-busy"}, 1, "Envío abandonado tras 100 bytes fallidos: 0 de 3000 bytes enviados."},
      {{"ack-low-at:7", "ack-low-repeats:1000"}, 1, "Envío abandonado tras 100 bytes fallidos: 7 de 3000"},
      {{"ack-low-at:3", "paper-error-stuck"}, 1, "Envío abandonado en el byte 3 de 3000"},
      {{"wrong-byte-sum"}, 1, "El decodificador informa que la actualización ha sido erronea."},
      // Negotiation errors are said and do not stop the data phase; the decoder then confirms.
      {{"ignore-negotiation"}, 0, "Ha pasado el tiempo de espera en la fase 2 de negociación."},
      {{"select-high-at-phase6"}, 0, "Error en la fase 6 de negociación. Select High"},
      {{"data-available"}, 0, "¡ Actualización completada con éxito !"},
      {{"busy-reads:3"}, 0, "¡ Actualización completada con éxito !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults.front());
    auto args = Cli({"firmware", "upload", work.str() + "image.bin", "--port", "sim", "--lpt", "sim"});
    for (const auto& f : c.faults) args.insert(args.end(), {"--fault", f});
    const auto r = RunProcess(args, "");
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.in_err), std::string::npos) << r.err;
    if (c.exit_code != 0) {
      EXPECT_EQ(r.err.find("completada con éxito"), std::string::npos) << r.err;
    }
  }
}

TEST_F(CliFirmwareUploadTest, TestLptReportsTheDecodersAnswer) {
  const auto r = RunProcess(Cli({"firmware", "test-lpt", "--port", "sim"}), "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "%PR?C2\n$.PR\n");
  EXPECT_EQ(r.err, "El puerto paralelo del decodificador está en perfecto estado.\n");
}

}  // namespace
}  // namespace tevarro::testing
