// SPDX-License-Identifier: GPL-3.0-or-later
// The language of a first start: the desktop's, among the shipped ones, until the user chooses.
#include <gtest/gtest.h>

#include <string>

#include "shell/configuration.h"
#include "shell/language.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

TEST(FirstStartLocale, TheVariableThatRulesMessagesDecidesBetweenSpanishAndEnglish) {
  struct Case {
    LocaleEnvironment environment;  // LC_ALL, LC_MESSAGES, LANG
    const char* locale;
  };
  const Case cases[] = {
      {{"", "", ""}, "en"},
      {{"", "", "C"}, "en"},
      {{"", "", "C.UTF-8"}, "en"},
      {{"", "", "POSIX"}, "en"},
      {{"", "", "es_ES.UTF-8"}, "es"},  // an empty LC_ALL or LC_MESSAGES counts as unset
      {{"", "", "es"}, "es"},
      {{"", "", "es_AR@euro"}, "es"},
      {{"", "", "es.UTF-8"}, "es"},
      {{"", "", "en_GB.UTF-8"}, "en"},
      {{"", "", "de_DE.UTF-8"}, "en"},
      {{"", "", "est_EE"}, "en"},   // only the language "es" itself is Spanish
      {{"", "", "ES_es"}, "en"},    // locale names are case-sensitive
      {{"", "es_MX.UTF-8", "en_US.UTF-8"}, "es"},  // LC_MESSAGES over LANG
      {{"", "en_US.UTF-8", "es_ES.UTF-8"}, "en"},
      {{"es_ES.UTF-8", "en_US.UTF-8", "en_US.UTF-8"}, "es"},  // LC_ALL over both
      {{"C", "es_ES.UTF-8", "es_ES.UTF-8"}, "en"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstStartLocale(c.environment), c.locale)
        << "LC_ALL=" << c.environment.lc_all << " LC_MESSAGES=" << c.environment.lc_messages
        << " LANG=" << c.environment.lang;
  }
}

class FirstStartLanguage : public ::testing::Test {
 protected:
  // The shipped pair, in the order the settings file lists them.
  void WriteLanguages(const std::string& settings_keys) {
    WriteFileBytes(dir.path() / "Tevarro.ini", "[TForm1]\r\n" + settings_keys);
    WriteFileBytes(dir.path() / "Castellano.ini", "[Castellano]\r\nLocale=es\r\ntraduc52=Recibir\r\n");
    WriteFileBytes(dir.path() / "English.ini", "[English]\r\nLocale=en\r\ntraduc52=Receive\r\n");
  }
  // The language chosen at start, by name, and the catalogue's text of the "Recibir" button.
  std::pair<std::string, std::string> Start(const LocaleEnvironment& environment) {
    Settings settings;
    MessageCatalogue catalogue;
    Configuration configuration(settings, catalogue, dir.str());
    configuration.LoadSettings({}, environment);
    const std::string chosen = settings.Idioma >= 0 && settings.Idioma < static_cast<int>(settings.languages.size())
                                   ? settings.languages[static_cast<std::size_t>(settings.Idioma)]
                                   : std::string("(none)");
    return {chosen, catalogue.Text(Key::ReceiveCaption)};
  }
  TempDir dir;
};

TEST_F(FirstStartLanguage, BeforeTheUserChoosesTheDesktopsLanguageIsTaken) {
  struct Case {
    const char* settings_keys;
    LocaleEnvironment environment;
    const char* language;
    const char* receive;
  };
  const Case cases[] = {
      {"Idioma0=Castellano\r\nIdioma1=English\r\n", {"", "", "es_ES.UTF-8"}, "Castellano", "Recibir"},
      {"Idioma0=Castellano\r\nIdioma1=English\r\n", {"", "", "en_US.UTF-8"}, "English", "Receive"},
      {"Idioma0=Castellano\r\nIdioma1=English\r\n", {"", "", ""}, "English", "Receive"},
      {"Idioma0=Castellano\r\nIdioma1=English\r\n", {"", "", "fr_FR.UTF-8"}, "English", "Receive"},
      {"Idioma0=English\r\nIdioma1=Castellano\r\n", {"", "", "es_ES.UTF-8"}, "Castellano", "Recibir"},
      {"Idioma0=Castellano\r\nIdioma1=English\r\n", {"es_ES.UTF-8", "", "en_US.UTF-8"}, "Castellano", "Recibir"},
      // An empty Idioma is no choice.
      {"Idioma0=Castellano\r\nIdioma1=English\r\nIdioma=\r\n", {"", "", "en_US.UTF-8"}, "English", "Receive"},
      // Once the user has chosen, the choice rules whatever the desktop says.
      {"Idioma0=Castellano\r\nIdioma1=English\r\nIdioma=0\r\n", {"", "", "en_US.UTF-8"}, "Castellano", "Recibir"},
      {"Idioma0=Castellano\r\nIdioma1=English\r\nIdioma=1\r\n", {"", "", "es_ES.UTF-8"}, "English", "Receive"},
      // No English file: the first language, as before.
      {"Idioma0=Castellano\r\n", {"", "", "en_US.UTF-8"}, "Castellano", "Recibir"},
  };
  for (const Case& c : cases) {
    WriteLanguages(c.settings_keys);
    EXPECT_EQ(Start(c.environment), std::make_pair(std::string(c.language), std::string(c.receive)))
        << c.settings_keys << " LC_ALL=" << c.environment.lc_all << " LANG=" << c.environment.lang;
  }
}

TEST_F(FirstStartLanguage, WithNoSettingsFileTheDesktopsLanguageIsTakenToo) {
  // No settings file means no language list either: the built-in Spanish, whatever the desktop.
  EXPECT_EQ(Start({"", "", "en_US.UTF-8"}).second, "Recibir");
  // The shipped lists beneath an empty user folder.
  TempDir user;
  WriteLanguages("Idioma0=Castellano\r\nIdioma1=English\r\n");
  Settings settings;
  MessageCatalogue catalogue;
  Configuration configuration(settings, catalogue, DataFolders(user.str() + "INIs", dir.str(), true));
  configuration.LoadSettings({}, {"", "", "en_US.UTF-8"});
  EXPECT_EQ(settings.Idioma, 1);
  EXPECT_EQ(catalogue.Text(Key::ReceiveCaption), "Receive");
}

// A language file without Locale is taken as Spanish, as its own texts are.
TEST_F(FirstStartLanguage, AFileWithoutLocaleIsSpanish) {
  WriteFileBytes(dir.path() / "Tevarro.ini", "[TForm1]\r\nIdioma0=English\r\nIdioma1=Mio\r\n");
  WriteFileBytes(dir.path() / "English.ini", "[English]\r\nLocale=en\r\n");
  WriteFileBytes(dir.path() / "Mio.ini", "[Mio]\r\ntraduc52=Leer\r\n");
  EXPECT_EQ(Start({"", "", "es_ES.UTF-8"}), std::make_pair(std::string("Mio"), std::string("Leer")));
}

}  // namespace
}  // namespace tevarro
