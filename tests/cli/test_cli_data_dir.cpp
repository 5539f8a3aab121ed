// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli without --data-dir, copied where no data directory is beside it: the user's folder,
// the shipped copy found from the program's folder, and the notice when data is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "run_process.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

namespace fs = std::filesystem;

class CliDataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    fs::create_directories(prefix_.path() / "bin");
    fs::create_directories(home_.path());
    fs::copy_file(TEVARRO_CLI_PATH, program_);
    setenv("HOME", home_.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  ProcessResult Show() { return RunProcess({program_.string(), "settings", "show"}, ""); }

  TempDir prefix_;
  TempDir home_;
  fs::path program_ = prefix_.path() / "bin" / "tevarro-cli";
  fs::path user_dir_ = home_.path() / ".config" / "tevarro" / "INIs";
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(CliDataDirTest, MissingShippedDataIsSaidOnceAndAFolderThatExistsIsFilledLater) {
  ProcessResult bare = Show();
  ASSERT_EQ(bare.exit_code, 0) << bare.err;
  EXPECT_TRUE(fs::is_directory(user_dir_));
  EXPECT_EQ(std::count(bare.err.begin(), bare.err.end(), '\n'), 1) << bare.err;
  for (const std::string& part : {user_dir_.string() + "/", std::string("no language file"),
                                  std::string("no symbol-rate file"),
                                  (prefix_.path() / "share" / "tevarro" / "INIs").string()}) {
    EXPECT_NE(bare.err.find(part), std::string::npos) << part << " not in: " << bare.err;
  }
  EXPECT_EQ(bare.out.find("Idioma\t"), std::string::npos);

  // The shipped copy arrives (a package installed beside the program); the folder already exists.
  fs::path shipped = prefix_.path() / "share" / "tevarro" / "INIs";
  fs::create_directories(shipped);
  fs::copy(SourceDir() / "data" / "INIs", shipped);
  ProcessResult filled = Show();
  ASSERT_EQ(filled.exit_code, 0) << filled.err;
  EXPECT_EQ(filled.err, "");
  EXPECT_NE(filled.out.find("Idioma\t1\tEnglish\n"), std::string::npos) << filled.out;
  EXPECT_NE(filled.out.find("SR\t2\tSR_Hotbird\n"), std::string::npos) << filled.out;
  EXPECT_TRUE(fs::exists(user_dir_ / "English.ini"));
}

}  // namespace
}  // namespace tevarro::testing
