// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli without --data-dir, copied where no data directory is beside it: the user's folder
// over the shipped copy found from the program's folder, and the notice when data is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_process.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

namespace fs = std::filesystem;

class CliDataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    fs::create_directories(prefix_.path() / "bin");
    fs::create_directories(home_.path());
    fs::copy_file(TEVARRO_CLI_PATH, program_);
    setenv("HOME", home_.path().c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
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
  ProcessResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), program_.string());
    return RunProcess(args, "");
  }
  ProcessResult Show() { return Cli({"settings", "show"}); }
  void Ship() {
    fs::create_directories(shipped_);
    fs::copy(SourceDir() / "data" / "INIs", shipped_,
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  }
  // Everything in the user's home, to see what a command wrote.
  std::vector<std::string> HomeTree() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(home_.path())) {
      out.push_back(fs::relative(e.path(), home_.path()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir prefix_;
  TempDir home_;
  fs::path program_ = prefix_.path() / "bin" / "tevarro-cli";
  fs::path shipped_ = prefix_.path() / "share" / "tevarro" / "INIs";
  fs::path user_dir_ = home_.path() / ".config" / "tevarro" / "INIs";
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(CliDataDirTest, MissingShippedDataIsSaidOnceAndNothingIsWritten) {
  ProcessResult bare = Show();
  ASSERT_EQ(bare.exit_code, 0) << bare.err;
  EXPECT_EQ(std::count(bare.err.begin(), bare.err.end(), '\n'), 1) << bare.err;
  // Without a language file the notice is in the built-in Spanish, the only language there is.
  for (const std::string& part : {user_dir_.string() + "/", std::string("archivos de idioma"),
                                  std::string("symbol rate"), shipped_.string()}) {
    EXPECT_NE(bare.err.find(part), std::string::npos) << part << " not in: " << bare.err;
  }
  EXPECT_EQ(bare.out.find("Idioma\t"), std::string::npos);
  EXPECT_TRUE(HomeTree().empty());

  // The shipped copy arrives (a package installed beside the program).
  Ship();
  ProcessResult shipped = Show();
  ASSERT_EQ(shipped.exit_code, 0) << shipped.err;
  EXPECT_EQ(shipped.err, "");
  EXPECT_NE(shipped.out.find("Idioma\t1\tEnglish\n"), std::string::npos) << shipped.out;
  EXPECT_NE(shipped.out.find("SR\t2\tSR_Hotbird\n"), std::string::npos) << shipped.out;
  EXPECT_TRUE(HomeTree().empty());
}

// The user's folder holds what the user wrote; what ships is read from the shipped folder, so an
// upgrade's files arrive, and a file the user made their own keeps winning.
TEST_F(CliDataDirTest, TheUsersFolderHoldsOnlyWhatTheUserWroteAndUpgradesReachTheRest) {
  Ship();
  ProcessResult set = Cli({"settings", "set", "SR=1"});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(HomeTree(), (std::vector<std::string>{".config", ".config/tevarro", ".config/tevarro/INIs",
                                                  ".config/tevarro/INIs/Tevarro.ini"}));
  EXPECT_EQ(ReadFileBytes(user_dir_ / "Tevarro.ini"), "\r\n[TForm1]\r\nSR=1\r\n");
  EXPECT_EQ(fs::status(user_dir_).permissions() & fs::perms::all, fs::perms::owner_all);

  ProcessResult show = Show();
  ASSERT_EQ(show.exit_code, 0) << show.err;
  EXPECT_NE(show.out.find("\nSR=1\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("SR\t2\tSR_Hotbird\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("SymbolRate\t0\t"), std::string::npos) << show.out;

  // An upgraded symbol-rate table reaches the user; then the user's own copy wins.
  WriteFileBytes(shipped_ / "SR_Hispasat.ini", "[SR_Hispasat]\r\nvalue00=12345\r\n");
  EXPECT_NE(Show().out.find("SymbolRate\t0\t12345\n"), std::string::npos);
  WriteFileBytes(user_dir_ / "SR_Hispasat.ini", "[SR_Hispasat]\r\nvalue00=777\r\n");
  WriteFileBytes(shipped_ / "SR_Hispasat.ini", "[SR_Hispasat]\r\nvalue00=54321\r\n");
  EXPECT_NE(Show().out.find("SymbolRate\t0\t777\n"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(user_dir_ / "SR_Hispasat.ini"), "[SR_Hispasat]\r\nvalue00=777\r\n");
}

// Before the user picks a language, the command line speaks the locale's, like the window.
TEST_F(CliDataDirTest, AFirstStartTakesTheLocalesLanguageUntilTheUserChooses) {
  Ship();
  struct Case {
    const char* variable;
    const char* value;
    const char* idioma;
  };
  for (const Case& c : {Case{"LANG", "C.UTF-8", "Idioma=1"}, Case{"LANG", "es_ES.UTF-8", "Idioma=0"},
                        Case{"LC_MESSAGES", "es_MX.UTF-8", "Idioma=0"}, Case{"LC_ALL", "en_GB.UTF-8", "Idioma=1"}}) {
    setenv(c.variable, c.value, 1);
    ProcessResult show = Show();
    unsetenv(c.variable);
    setenv("LANG", "C.UTF-8", 1);
    EXPECT_NE(show.out.find(std::string("\n") + c.idioma + "\n"), std::string::npos) << c.variable << "=" << c.value;
  }
  ASSERT_EQ(Cli({"settings", "set", "Idioma=0"}).exit_code, 0);
  setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_NE(Show().out.find("\nIdioma=0\n"), std::string::npos);
}

}  // namespace
}  // namespace tevarro::testing
