// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli settings, run as a process on a data directory of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/fakes.h"

namespace tevarro {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Runs settings show and settings set through the shell and compares exit status, printed text and
// the exact bytes of Tevarro.ini. Each test uses a temporary data directory, in some cases with
// the small .ini files that the settings refer to by name, and passes it to RunCli, which collects
// the result in this struct. Status 0 is success, 2 a refused argument and 1 a failed write.
struct CliRun {
  // Also -1 when the pipe cannot be opened or the shell is ended by a signal, so neither can be
  // mistaken for an exit code.
  int status = -1;
  std::string out;
};

// Runs the command line with arguments already quoted for the shell; standard error is dropped.
CliRun RunCli(const TempDir& dir, const std::string& args) {
  std::string command = std::string("'") + TEVARRO_CLI_PATH + "' --data-dir '" + dir.str() + "' " + args + " 2>/dev/null";
  CliRun r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buffer{};
  // Reads to end of file before pclose, so that a long output cannot fill the pipe and leave the
  // child stuck writing while it is waited for.
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(CliSettings, SetWritesWithTheIniWriterKeepingOtherLinesAndTheCodePage) {
  TempDir dir;
  const std::string original = "; note \xE9\r\n[TForm1]\r\nIdioma0=Espa\xF1ol\r\nTop=1\r\n\r\n[Other]\r\nK=V\r\n";
  WriteFileBytes(dir.path() / "Tevarro.ini", original);
  CliRun r = RunCli(dir, "settings set Top=50 'PestañaActiva=4' 'Sat-A=Hispasat 30ºW'");
  ASSERT_EQ(r.status, 0);
  // Top changes in place; the new keys go at the end of [TForm1], after its blank line and before
  // [Other]. Arguments typed as UTF-8 are stored as single bytes, ñ as F1 and º as BA. The literal
  // is split after F1 because the following a would be read as one more hex digit.
  EXPECT_EQ(ReadFileBytes(dir.path() / "Tevarro.ini"),
            "; note \xE9\r\n[TForm1]\r\nIdioma0=Espa\xF1ol\r\nTop=50\r\n\r\nPesta\xF1" "aActiva=4\r\n"
            "Sat-A=Hispasat 30\xBAW\r\n[Other]\r\nK=V\r\n");
}

TEST(CliSettings, SetAppendsTheSectionToAFileWithoutIt) {
  TempDir dir;
  WriteFileBytes(dir.path() / "Tevarro.ini", "[Other]\nK=V\n");
  ASSERT_EQ(RunCli(dir, "settings set Velocidad=12").status, 0);
  // The file's bare line feeds are kept, and a blank line sets the new section apart from the old
  // text.
  EXPECT_EQ(ReadFileBytes(dir.path() / "Tevarro.ini"), "[Other]\nK=V\n\n[TForm1]\nVelocidad=12\n");
}

TEST(CliSettings, SetRejectsBadArgumentsAndReportsAFailedWrite) {
  TempDir dir;
  EXPECT_EQ(RunCli(dir, "settings set").status, 2);
  EXPECT_EQ(RunCli(dir, "settings set Top").status, 2);
  EXPECT_EQ(RunCli(dir, "settings set =5").status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tevarro.ini"));
  std::filesystem::create_directory(dir.path() / "Tevarro.ini");  // cannot be read nor replaced
  EXPECT_EQ(RunCli(dir, "settings set Top=1").status, 1);
}

TEST(CliSettings, SetRefusesAKeyOrAValueAsAUsageErrorAndWritesNothing) {
  TempDir dir;
  const std::string original = "[TForm1]\r\nIdioma0=English\r\nTop=1\r\n";
  WriteFileBytes(dir.path() / "Tevarro.ini", original);
  // Idioma0 names this file, so one language is found: index 0 is valid and 1 is not.
  WriteFileBytes(dir.path() / "English.ini", "[English]\r\n");
  struct Case {
    std::string args;
    int status;
  };
  const Case cases[] = {
      {"settings set NoSuchKey=1", 2},
      {"settings set Top=5 Velocidad=fast", 2},  // the good first pair is not written either
      {"settings set RetardoBusy=5000", 2},
      {"settings set Idioma=1", 2},              // one language was found
      {"settings set Idioma15=X", 2},
      {"settings set Checksum=2", 2},
      {"settings set TrapAdr=XYZ", 2},
      {"settings set Idioma1=../x", 2},
      {"settings set Top=5 RetardoBusy=700 Idioma=0 Idioma1=Deutsch FlashIC3=Chip TrapAdr=C0010000", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    WriteFileBytes(dir.path() / "Tevarro.ini", original);
    EXPECT_EQ(RunCli(dir, c.args).status, c.status);
    if (c.status != 0) {
      EXPECT_EQ(ReadFileBytes(dir.path() / "Tevarro.ini"), original);
    }
  }
  // This reads what the last case left, so the accepted case must stay last. RetardoBusy=700
  // passes where 5000 did not.
  EXPECT_EQ(ReadFileBytes(dir.path() / "Tevarro.ini"),
            "[TForm1]\r\nIdioma0=English\r\nTop=5\r\nRetardoBusy=700\r\nIdioma=0\r\nIdioma1=Deutsch\r\n"
            "FlashIC3=Chip\r\nTrapAdr=C0010000\r\n");
}

TEST(CliSettings, ShowPrintsTheSavedValuesThenTheLists) {
  TempDir dir;
  // Several values are shown differently from how they are saved: WindowWidth 700 as 736,
  // Velocidad 0x0A as 10, RetardoBusy 5000 as 700 and Tamano 12 as -1. Idioma0 names a language
  // with no file, so Idioma1 is listed under index 0.
  WriteFileBytes(dir.path() / "Tevarro.ini",
                 "[TForm1]\nWindowWidth=700\nVelocidad=0x0A\nRetardoBusy=5000\nIdioma0=Absent\nIdioma1=English\n"
                 "SR0=Rates\nSR=0\nFlashIC0=Chip\nModel1=Board\nModel=1\nTamano=12\n");
  WriteFileBytes(dir.path() / "English.ini", "[English]\n");
  WriteFileBytes(dir.path() / "Chip.ini", "[Chip]\n");
  WriteFileBytes(dir.path() / "Board.ini", "[Board]\n");
  WriteFileBytes(dir.path() / "Rates.ini", "[Rates]\nvalue00=27500\nvalue0F=3000\n");
  CliRun r = RunCli(dir, "settings show");
  ASSERT_EQ(r.status, 0);
  auto has = [&r](const std::string& line) { return r.out.find(line + "\n") != std::string::npos; };
  EXPECT_EQ(r.out.rfind("Top=0\nLeft=0\nWindowWidth=736\nWindowHeight=657\n", 0), 0u);
  EXPECT_TRUE(has("Velocidad=10"));
  EXPECT_TRUE(has("RetardoBusy=700"));
  EXPECT_TRUE(has("Tamano=-1"));
  EXPECT_TRUE(has("PestañaActiva=0"));
  EXPECT_EQ(r.out.find("Flash1Start="), std::string::npos);  // a decoder model is selected
  EXPECT_NE(r.out.find("Model=1\nVerificarJtag=1\nForzarJtag=0\n--\n"), std::string::npos);
  EXPECT_TRUE(has("Idioma\t0\tEnglish"));
  EXPECT_TRUE(has("FlashIC\t0\tChip"));
  EXPECT_TRUE(has("Model\t1\tBoard"));
  EXPECT_TRUE(has("SR\t0\tRates"));
  EXPECT_TRUE(has("SymbolRate\t0\t27500"));
  EXPECT_TRUE(has("SymbolRate\t1\t0"));
  // The digits after value are hexadecimal, so value0F is entry 15; an entry with no key, such as
  // 1, is listed as 0.
  EXPECT_TRUE(has("SymbolRate\t15\t3000"));
  EXPECT_EQ(r.out.find("Idioma\t1\t"), std::string::npos);
}

TEST(CliSettings, ShowWithoutAFileWritesNothing) {
  TempDir dir;
  CliRun r = RunCli(dir, "settings show");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Sat-A=A\nSat-B=B\n"), std::string::npos);
  // With Model=0 the flash lines appear; the test above selects model 1 and expects Flash1Start to
  // be left out.
  EXPECT_NE(r.out.find("Flash1Start=7FE00000\nFlash1Type=-1\nFlash2Start=60000000\nFlash2Type=-1\nModel=0\n"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tevarro.ini"));
  EXPECT_EQ(RunCli(dir, "settings show extra").status, 2);
}

TEST(CliSettings, TheDebugLinkDrainChoiceRoundTripsBesideWStartBits) {
  // Our own key: missing means "drain when needed" (0); set, it is shown and saved as written.
  TempDir dir;
  auto shown = [&dir] {
    const std::string out = RunCli(dir, "settings show").out;
    const auto at = out.find("WStartBits=1024\nVaciarEnlaceJtag=");
    // The search text is 33 characters long, 15 for WStartBits=1024, 1 for the line feed and 17
    // for the key with its equals sign, so at + 33 is the one-digit value.
    return at == std::string::npos ? std::string("missing") : out.substr(at + 33, 1);
  };
  EXPECT_EQ(shown(), "0");
  ASSERT_EQ(RunCli(dir, "settings set VaciarEnlaceJtag=1").status, 0);
  EXPECT_NE(ReadFileBytes(dir.path() / "Tevarro.ini").find("[TForm1]\r\nVaciarEnlaceJtag=1\r\n"), std::string::npos);
  EXPECT_EQ(shown(), "1");
  ASSERT_EQ(RunCli(dir, "settings set VaciarEnlaceJtag=0").status, 0);
  EXPECT_EQ(shown(), "0");
}

}  // namespace
}  // namespace tevarro
