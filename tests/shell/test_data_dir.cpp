// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "shell/data_dir.h"
#include "shell/ini_file.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

namespace fs = std::filesystem;

// An installed layout under a temporary prefix (prefix/bin, prefix/share/tevarro/INIs) and a user
// whose configuration folder is empty.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) saved_ = x;
    setenv("XDG_CONFIG_HOME", (tmp_.path() / "config").c_str(), 1);
    fs::create_directories(bin_);
    fs::create_directories(shipped_);
  }
  void TearDown() override {
    if (saved_.empty()) {
      unsetenv("XDG_CONFIG_HOME");
    } else {
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    }
  }
  DataDirLocation Start() {
    return LocateDataDir(bin_.string(), ShippedCopyPlaces(bin_.string(), "/nonexistent/share/tevarro/INIs"));
  }
  fs::path UserDir() const { return tmp_.path() / "config" / "tevarro" / "INIs"; }

  testing::TempDir tmp_;
  fs::path bin_ = tmp_.path() / "prefix" / "bin";
  fs::path shipped_ = tmp_.path() / "prefix" / "share" / "tevarro" / "INIs";
  std::string saved_;
};

TEST_F(DataDirTest, APortableCopyUsesTheFolderBesideTheProgramAsItIs) {
  fs::create_directories(bin_ / "INIs");
  testing::WriteFileBytes(shipped_ / "English.ini", "[English]\r\n");
  DataDirLocation where = Start();
  EXPECT_EQ(where.dir, (bin_ / "INIs").string() + "/");
  EXPECT_TRUE(where.beside_program);
  EXPECT_TRUE(where.copied.empty());
  EXPECT_FALSE(fs::exists(bin_ / "INIs" / "English.ini"));
  EXPECT_FALSE(fs::exists(UserDir()));
}

TEST_F(DataDirTest, TheShippedCopyIsFoundFromTheProgramsFolderThenAtTheConfiguredPlace) {
  EXPECT_EQ(ShippedCopyPlaces("/opt/t/bin", "/usr/local/share/tevarro/INIs"),
            (std::vector<std::string>{"/opt/t/share/tevarro/INIs", "/usr/local/share/tevarro/INIs"}));
  EXPECT_EQ(ShippedCopyPlaces("/usr/bin", "/usr/share/tevarro/INIs/"),
            (std::vector<std::string>{"/usr/share/tevarro/INIs"}));

  testing::WriteFileBytes(shipped_ / "Tevarro.ini", "[TForm1]\r\nIdioma0=English\r\n");
  testing::WriteFileBytes(shipped_ / "English.ini", "[English]\r\n");
  DataDirLocation where = Start();
  EXPECT_EQ(where.dir, UserDir().string() + "/");
  EXPECT_EQ(where.shipped_copy, shipped_.string());
  EXPECT_EQ(testing::ReadFileBytes(UserDir() / "Tevarro.ini"), "[TForm1]\r\nIdioma0=English\r\n");
  EXPECT_EQ(testing::ReadFileBytes(UserDir() / "English.ini"), "[English]\r\n");
  EXPECT_TRUE(where.problems.empty());
  // Nothing but the shipped files is left in the folder (no temporary files).
  EXPECT_EQ(std::distance(fs::directory_iterator(UserDir()), fs::directory_iterator()), 2);
}

TEST_F(DataDirTest, EveryStartAddsTheMissingShippedFilesAndNeverReplacesTheUsers) {
  testing::WriteFileBytes(shipped_ / "Tevarro.ini", "[TForm1]\r\nIdioma0=English\r\n");
  testing::WriteFileBytes(shipped_ / "English.ini", "[English]\r\n");
  testing::WriteFileBytes(shipped_ / "SR_Astra.ini", "[SR_Astra]\r\n");
  Start();

  // The user edits one file, deletes another and points a third name elsewhere; a newer version
  // ships changed files and a new one.
  testing::WriteFileBytes(UserDir() / "Tevarro.ini", "[TForm1]\r\nIdioma0=English\r\nIdioma=0\r\n");
  fs::remove(UserDir() / "SR_Astra.ini");
  testing::WriteFileBytes(tmp_.path() / "elsewhere.ini", "mine");
  fs::remove(UserDir() / "English.ini");
  fs::create_symlink(tmp_.path() / "elsewhere.ini", UserDir() / "English.ini");
  testing::WriteFileBytes(shipped_ / "Tevarro.ini", "changed");
  testing::WriteFileBytes(shipped_ / "English.ini", "changed");
  testing::WriteFileBytes(shipped_ / "Deutsch.ini", "[Deutsch]\r\n");

  DataDirLocation where = Start();
  EXPECT_EQ(testing::ReadFileBytes(UserDir() / "Tevarro.ini"), "[TForm1]\r\nIdioma0=English\r\nIdioma=0\r\n");
  EXPECT_EQ(testing::ReadFileBytes(tmp_.path() / "elsewhere.ini"), "mine");
  EXPECT_TRUE(fs::is_symlink(UserDir() / "English.ini"));
  EXPECT_EQ(testing::ReadFileBytes(UserDir() / "SR_Astra.ini"), "[SR_Astra]\r\n");
  EXPECT_EQ(testing::ReadFileBytes(UserDir() / "Deutsch.ini"), "[Deutsch]\r\n");
  std::sort(where.copied.begin(), where.copied.end());
  EXPECT_EQ(where.copied, (std::vector<std::string>{"Deutsch.ini", "SR_Astra.ini"}));
}

// A folder created empty by an older version holds a settings file the program wrote at close,
// naming no file: it gets the shipped lists; a list the user wrote any key of stays theirs.
TEST_F(DataDirTest, ASettingsFileNamingNoFilesOfAListGetsTheShippedEntries) {
  testing::WriteFileBytes(shipped_ / "Tevarro.ini",
                          "[TForm1]\r\nIdioma0=Castellano\r\nIdioma1=English\r\nSR0=SR_Astra\r\nSR1=SR_Hotbird\r\n");
  fs::create_directories(UserDir());
  testing::WriteFileBytes(UserDir() / "Tevarro.ini", "[TForm1]\r\nTop=10\r\nIdioma0=Mine\r\nSR=1\r\n");
  Start();
  IniFile user = IniFile::Load((UserDir() / "Tevarro.ini").string());
  EXPECT_EQ(user.ReadString("TForm1", "Top", ""), "10");
  EXPECT_EQ(user.ReadString("TForm1", "Idioma0", ""), "Mine");
  EXPECT_FALSE(user.HasKey("TForm1", "Idioma1"));
  EXPECT_EQ(user.ReadString("TForm1", "SR0", ""), "SR_Astra");
  EXPECT_EQ(user.ReadString("TForm1", "SR1", ""), "SR_Hotbird");
  EXPECT_EQ(user.ReadString("TForm1", "SR", ""), "1");
}

TEST_F(DataDirTest, TheNoticeNamesWhatIsMissingTheFolderAndWhereTheShippedCopyWasLookedFor) {
  // Nothing shipped at all: both gaps, both places named.
  fs::remove_all(tmp_.path() / "prefix" / "share");
  DataDirLocation where = Start();
  DataDirGaps gaps = FindDataDirGaps(where.dir);
  EXPECT_TRUE(gaps.no_language);
  EXPECT_TRUE(gaps.no_symbol_rates);
  std::string notice = DataDirNotice(where, gaps);
  for (const std::string& part : {where.dir, std::string("no language file"), std::string("no symbol-rate file"),
                                  shipped_.string(), std::string("/nonexistent/share/tevarro/INIs")}) {
    EXPECT_NE(notice.find(part), std::string::npos) << part << " not in: " << notice;
  }

  // A complete folder: nothing to say.
  fs::create_directories(shipped_);
  testing::WriteFileBytes(shipped_ / "Tevarro.ini", "[TForm1]\r\nIdioma0=English\r\nSR0=SR_Astra\r\n");
  testing::WriteFileBytes(shipped_ / "English.ini", "[English]\r\n");
  testing::WriteFileBytes(shipped_ / "SR_Astra.ini", "[SR_Astra]\r\n");
  fs::remove_all(UserDir());
  where = Start();
  EXPECT_EQ(DataDirNotice(where, FindDataDirGaps(where.dir)), "");

  // Only the symbol-rate file missing.
  fs::remove(UserDir() / "SR_Astra.ini");
  fs::remove(shipped_ / "SR_Astra.ini");
  where = Start();
  gaps = FindDataDirGaps(where.dir);
  EXPECT_FALSE(gaps.no_language);
  notice = DataDirNotice(where, gaps);
  EXPECT_EQ(notice.find("language"), std::string::npos) << notice;
  EXPECT_NE(notice.find("no symbol-rate file"), std::string::npos) << notice;
}

}  // namespace
}  // namespace tevarro
