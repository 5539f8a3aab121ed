// SPDX-License-Identifier: GPL-3.0-or-later
// The command line speaks the language the settings choose, as the window does: a failure's
// line, its reason and the system's part of it read in one language.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli_session.h"
#include "run_process.h"
#include "serial/serial_port.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// Checks that error output follows the Idioma setting, where 0 gives Spanish and 1 English. The
// fixture keeps one data directory for the length of a test: a child process saves the language
// there, and whatever runs next, another child process or a session built inside the test, picks
// it up from the same place. The save therefore has to succeed before each check.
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
  // The folder texts start after the temporary directory's path, so they match wherever that
  // directory is created. Exit code 1 stands for work that failed, 2 for an argument that was
  // refused.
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
      // Finding the right text is not enough: a line that mixed both languages would pass the
      // check above, so the other language's fragment must be absent too.
      EXPECT_EQ(r.err.find(spanish ? c.english : c.spanish), std::string::npos) << r.err;
    }
  }
}

// The dialog that once came out half in Spanish, as the command line writes it: one line, in the
// settings' language, its reason too.
TEST_F(CliLanguageTest, ARefusedReconfigurationIsOneLineInOneLanguage) {
  OpenError held;
  held.reason = OpenFailure::InUse;
  held.device = "/dev/ttyS0";
  // Built once, before either language is set, with the open failure nested as an argument. Both
  // expected lines come from this same object, so the outer text and the reason have to be put
  // into words when it is shown, not here.
  const Message refused(OwnText::PortRefusedSettings, {"/dev/ttyS0", OpenFailureText(held)});
  struct Case {
    const char* language;
    std::string line;
  };
  const Case cases[] = {
      {"0", "El puerto serie \"/dev/ttyS0\" no ha aceptado los nuevos parámetros: Otro programa está usando el "
            "puerto serie /dev/ttyS0. Cierre ese programa (un terminal, un gestor de módems) y vuelva a elegir el "
            "puerto.\n"},
      {"1", "The serial port \"/dev/ttyS0\" did not accept the new settings: The serial port /dev/ttyS0 is in use "
            "by another program. Close that program (a terminal, a modem manager) and choose the port again.\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Cli({"settings", "set", std::string("Idioma=") + c.language}).exit_code, 0);
    std::ostringstream out, err;
    cli::Context ctx{"", data.str(), out, err, false, nullptr, data.str()};
    cli::CliSession session(ctx);
    session.StartOffline();
    session.dialogs().ShowError(refused);
    EXPECT_EQ(err.str(), c.line);
  }
}

}  // namespace
}  // namespace tevarro::testing
