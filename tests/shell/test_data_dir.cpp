#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "shell/data_dir.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

namespace fs = std::filesystem;

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) saved_ = x;
    setenv("XDG_CONFIG_HOME", (tmp_.path() / "config").c_str(), 1);
  }
  void TearDown() override {
    if (saved_.empty()) {
      unsetenv("XDG_CONFIG_HOME");
    } else {
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    }
  }
  testing::TempDir tmp_;
  std::string saved_;
};

TEST_F(DataDirTest, APortableCopyUsesTheFolderBesideTheProgram) {
  fs::create_directories(tmp_.path() / "bin" / "INIs");
  EXPECT_EQ(ResolveDataDir((tmp_.path() / "bin").string(), ""), (tmp_.path() / "bin" / "INIs").string() + "/");
}

TEST_F(DataDirTest, AnInstalledProgramSeedsTheUserFolderOnceAndKeepsTheUsersFiles) {
  fs::path installed = tmp_.path() / "share" / "INIs";
  fs::create_directories(installed);
  testing::WriteFileBytes(installed / "Tevarro.ini", "[TForm1]\r\nIdioma0=English\r\n");
  std::string dir = ResolveDataDir((tmp_.path() / "usr-bin").string(), installed.string());
  EXPECT_EQ(dir, (tmp_.path() / "config" / "tevarro" / "INIs").string() + "/");
  EXPECT_EQ(testing::ReadFileBytes(fs::path(dir) / "Tevarro.ini"), "[TForm1]\r\nIdioma0=English\r\n");

  // The user's own settings survive a newer installed copy.
  testing::WriteFileBytes(fs::path(dir) / "Tevarro.ini", "[TForm1]\r\nIdioma=1\r\n");
  testing::WriteFileBytes(installed / "Tevarro.ini", "changed");
  ResolveDataDir((tmp_.path() / "usr-bin").string(), installed.string());
  EXPECT_EQ(testing::ReadFileBytes(fs::path(dir) / "Tevarro.ini"), "[TForm1]\r\nIdioma=1\r\n");
}

}  // namespace
}  // namespace tevarro
