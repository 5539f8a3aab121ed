// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings_check.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace tevarro {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

// A data directory with two languages and one flash chip, and a settings file naming them.
class SettingsCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(dir.path() / "Castellano.ini", "[Castellano]\n");
    WriteFileBytes(dir.path() / "English.ini", "[English]\n");
    WriteFileBytes(dir.path() / "Chip.ini", "[Chip]\n");
    original = "[TForm1]\r\nIdioma0=Castellano\r\nIdioma1=English\r\nFlashIC0=Chip\r\nSat-B=Hotbird\r\n";
  }
  // The reason of a refusal (empty when taken), and whether the file was left alone then.
  Message Set(std::vector<std::pair<std::string, std::string>> pairs) {
    IniFile ini = IniFile::FromText(original);
    const std::string before = ini.ToBytes();
    Message refusal = SetSettings(ini, pairs, dir.str(), {"/dev/ttyS0", "/dev/ttyUSB0"});
    if (!refusal.empty()) {
      EXPECT_EQ(ini.ToBytes(), before) << "a refused set changed the file";
    }
    return refusal;
  }
  TempDir dir;
  std::string original;
};

TEST_F(SettingsCheckTest, KeysAndValuesTheReaderWouldBendAreRefused) {
  struct Case {
    std::string key, value;
    OwnText refused;
  };
  const Case cases[] = {
      {"Velocidd", "6", OwnText::SettingUnknownKey},
      {"velocidad", "6", OwnText::SettingUnknownKey},         // keys are case-sensitive
      {"Idioma15", "X", OwnText::SettingUnknownKey},          // past Idioma14
      {"Idioma05", "X", OwnText::SettingUnknownKey},          // the reader never looks at it
      {"Model0", "X", OwnText::SettingUnknownKey},            // models start at Model1
      {"Velocidad", "fast", OwnText::SettingNotANumber},
      {"Top", "1.5", OwnText::SettingNotANumber},
      {"Top", "99999999999", OwnText::SettingOutOfRange},     // beyond 32 bits
      {"WindowHeight", "656", OwnText::SettingBelowBound},
      {"RetardoBusy", "49", OwnText::SettingOutOfRange},
      {"RetardoBusy", "701", OwnText::SettingOutOfRange},
      {"RetardoStrobe", "300", OwnText::SettingOutOfRange},   // would read as 44
      {"WStartBits", "2", OwnText::SettingOutOfRange},
      {"Velocidad", "-2", OwnText::SettingNotInList},
      {"Velocidad", "99", OwnText::SettingNotInList},
      {"Idioma", "2", OwnText::SettingNotInList},             // two languages were found
      {"Puerto", "2", OwnText::SettingNotInList},             // two ports are present
      {"Flash1Type", "1", OwnText::SettingNotInList},
      {"PestañaActiva", "8", OwnText::SettingNotInList},
      {"Checksum", "2", OwnText::SettingNotACheckState},
      {"Checksum", "yes", OwnText::SettingNotACheckState},
      {"TrapAdr", "4001000G", OwnText::SettingNotHex},
      {"TrapAdr", "40010000A", OwnText::SettingNotHex},
      {"DirecJtag", "7fe00000", OwnText::SettingNotHex},      // the page reads upper case only
      {"LNB-low", "97 50", OwnText::SettingNotDigits},
      {"LNB-high", "106000", OwnText::SettingNotDigits},
      {"AccesoParalelo", "fast", OwnText::SettingNotParallelAccess},
      {"AccesoParalelo", "ppdev:", OwnText::SettingNotParallelAccess},
      {"Sat-A", " Astra", OwnText::SettingValueNotOneLine},   // read back trimmed
      {"Sat-A", "Astra\r\nTop=5", OwnText::SettingValueNotOneLine},
      {"Idioma2", "../../etc/passwd", OwnText::SettingNotAFileName},
      {"SR0", "..", OwnText::SettingNotAFileName},
      {"Sat-A", "Hotbird", OwnText::SettingSameSatelliteNames},
      {"TCS", "1", OwnText::SettingSameTablePositions},       // TPT is 1 by default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    const Message refusal = Set({{c.key, c.value}});
    EXPECT_TRUE(refusal.Mentions(c.refused)) << Render(refusal, nullptr);
  }
}

TEST_F(SettingsCheckTest, GoodValuesAreWrittenWithTheFilesWriter) {
  struct Case {
    std::string key, value;
  };
  const Case cases[] = {
      {"Top", "-20"},           {"Top", "$10"},          {"WindowHeight", "657"},  {"RetardoBusy", "700"},
      {"RetardoStrobe", "1"},   {"Velocidad", "-1"},     {"Velocidad", "0x0A"},    {"Idioma", "1"},
      {"Puerto", "1"},          {"Flash1Type", "0"},     {"Model", "0"},           {"PestañaActiva", "7"},
      {"Checksum", "0"},        {"TrapAdr", "C0310000"}, {"LongJtag", "400000"},   {"LNB-low", "9750"},
      {"AccesoParalelo", "ppdev:/dev/parport1"},         {"Sat-A", "Hispasat 30ºW"},
      {"Idioma5", "Deutsch"},   {"Model1E", "Board"},    {"OpenDLgInitialDir", "/home/u/images"},
      {"Sat-A", ""},            // an empty value reads as the default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    IniFile ini = IniFile::FromText(original);
    const Message refusal = SetSettings(ini, {{c.key, c.value}}, dir.str(), {"/dev/ttyS0", "/dev/ttyUSB0"});
    EXPECT_TRUE(refusal.empty()) << Render(refusal, nullptr);
    EXPECT_EQ(ini.ReadString("TForm1", c.key, "<none>"), c.value.empty() ? "<none>" : c.value);
  }
}

TEST_F(SettingsCheckTest, OnePairRefusedWritesNoneAndLaterPairsCount) {
  // The refused second pair keeps the first from being written.
  EXPECT_TRUE(Set({{"Top", "5"}, {"Velocidad", "99"}}).Mentions(OwnText::SettingNotInList));
  // A language named in the same command can be chosen by it, and two positions swapped at once.
  WriteFileBytes(dir.path() / "Deutsch.ini", "[Deutsch]\n");
  EXPECT_TRUE(Set({{"Idioma2", "Deutsch"}, {"Idioma", "2"}}).empty());
  EXPECT_TRUE(Set({{"TCS", "1"}, {"TPT", "0"}}).empty());
  EXPECT_TRUE(Set({{"Sat-A", "Hotbird"}, {"Sat-B", "Astra"}}).empty());
}

}  // namespace
}  // namespace tevarro
