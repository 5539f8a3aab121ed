// SPDX-License-Identifier: GPL-3.0-or-later
// The command line speaks the language the settings choose, as the window does: a failure's
// line, its reason and the system's part of it read in one language.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_process.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

class CliLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { CopyShippedData(data.path()); }
  ProcessResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return RunProcess(std::move(args), "");
  }
  TempDir data, work;
};

TEST_F(CliLanguageTest, FailuresReadWhollyInTheSettingsLanguage) {
  std::filesystem::create_directory(work.path() / "adir");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* spanish;
    const char* english;
  };
  const Case cases[] = {
      {{"terminal", "--port", "/dev/ttyTEVARRO-missing"}, 1,
       "El puerto serie /dev/ttyTEVARRO-missing no existe. Compruebe que el cable",
       "The serial port /dev/ttyTEVARRO-missing does not exist. Check that the cable"},
      {{"frame", "decode", work.str() + "adir", "-o", work.str() + "o.bmp"}, 1, "adir\": es una carpeta. Elija un fichero.",
       "adir\": it is a folder. Choose a file."},
      {{"settings", "set", "RetardoBusy=5000"}, 2, "RetardoBusy admite de 50 a 700, no 5000.",
       "RetardoBusy takes 50 to 700, not 5000."},
  };
  for (const char* language : {"0", "1"}) {
    const bool spanish = std::string(language) == "0";
    ASSERT_EQ(Cli({"settings", "set", std::string("Idioma=") + language}).exit_code, 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.args[0] + (spanish ? " in Spanish" : " in English"));
      const auto r = Cli(c.args);
      EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
      EXPECT_NE(r.err.find(spanish ? c.spanish : c.english), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(spanish ? c.english : c.spanish), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace tevarro::testing
