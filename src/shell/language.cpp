// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/language.h"

#include <cstdlib>
#include <string_view>

#include "shell/ini_file.h"
#include "shell/settings_store.h"

namespace tevarro {

namespace {

constexpr std::string_view kBlanks = " \t";

// A language file cannot carry blanks at either end of a value (INI values are trimmed), yet the
// fragments the program joins ("... línea " + 5 + " es incorrecta.") and the padded group
// captions need them. The translation therefore takes over the blanks of the Spanish default, so
// that a loaded file, even the Spanish one itself, never glues a number to the next word.
std::string WithEdgeBlanksOf(std::string_view spanish_default, std::string_view translation) {
  const std::size_t first = translation.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  translation = translation.substr(first, translation.find_last_not_of(kBlanks) - first + 1);

  const std::size_t lead_end = spanish_default.find_first_not_of(kBlanks);
  if (lead_end == std::string_view::npos) return std::string(translation);
  const std::size_t trail_start = spanish_default.find_last_not_of(kBlanks) + 1;

  std::string text;
  text.reserve(translation.size() + lead_end + (spanish_default.size() - trail_start));
  text.append(spanish_default.substr(0, lead_end));
  text.append(translation);
  text.append(spanish_default.substr(trail_start));
  return text;
}

// The language part of a locale name: "es" of "es_ES.UTF-8@euro".
std::string_view LanguagePart(std::string_view locale) {
  return locale.substr(0, locale.find_first_of("_.@"));
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

LocaleEnvironment LocaleEnvironment::FromProcess() {
  return {Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG")};
}

std::string_view FirstStartLocale(const LocaleEnvironment& environment) {
  // POSIX: a variable that is set but empty counts as unset.
  std::string_view ruling;
  for (const std::string* v : {&environment.lc_all, &environment.lc_messages, &environment.lang}) {
    if (!v->empty()) {
      ruling = *v;
      break;
    }
  }
  return LanguagePart(ruling) == "es" ? "es" : "en";
}

int LanguageIndexForLocale(const std::vector<std::string>& languages, const DataFolders& folders,
                           std::string_view locale) {
  const std::string_view wanted = LanguagePart(locale);
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const IniFile file = IniFile::Load(folders.ReadPath(languages[i] + ".ini"));
    const std::string own = file.ReadString(languages[i], "Locale", "es");
    if (LanguagePart(own) == wanted) return static_cast<int>(i);
  }
  return 0;
}

int StartLanguageIndex(const IniFile& settings_file, int stored_index, const std::vector<std::string>& languages,
                       const DataFolders& folders, const LocaleEnvironment& locale) {
  // Until the user picks a language on the configuration page (which the settings then keep), the
  // program speaks the desktop's language where it ships one.
  if (!settings_file.ReadString(std::string(kSettingsSection), "Idioma", "").empty()) return stored_index;
  return LanguageIndexForLocale(languages, folders, FirstStartLocale(locale));
}

void LoadStartLanguage(MessageCatalogue& catalogue, const DataFolders& folders, const LocaleEnvironment& locale) {
  const IniFile ini = LayeredSettingsFile(folders);
  Settings settings;
  ReadSettingsFile(ini, settings, folders, {});
  const int index = StartLanguageIndex(ini, settings.Idioma, settings.languages, folders, locale);
  const bool listed = index >= 0 && index < static_cast<int>(settings.languages.size());
  LoadLanguage(catalogue, folders, listed ? settings.languages[static_cast<std::size_t>(index)] : std::string());
}

void LoadLanguage(MessageCatalogue& catalogue, const DataFolders& folders, const std::string& language_name) {
  // Every key starts from its default, so switching to a partial translation leaves no text of the
  // previous language behind.
  catalogue.ResetToDefaults();
  if (language_name.empty()) return;

  // A missing file reads as empty and a missing section yields no values: both keep the defaults.
  const IniFile file = IniFile::Load(folders.ReadPath(language_name + ".ini"));
  // The file names its language for the texts the catalogue has no key for and for the toolkit's
  // own dialogs; a file without it is taken as Spanish, the program's language.
  catalogue.SetLocale(file.ReadString(language_name, "Locale", std::string()));
  for (const OwnTextRow& row : kOwnTexts) {
    std::string value = file.ReadString(language_name, std::string(row.key), std::string());
    if (!value.empty()) catalogue.SetOwnText(row.id, std::move(value));
  }
  for (const MessageDefault& row : MessageCatalogue::Defaults()) {
    const std::string value = file.ReadString(language_name, MessageCatalogue::KeyName(row.key), std::string());
    if (value.empty()) continue;
    std::string text = WithEdgeBlanksOf(row.text, value);
    if (!text.empty()) catalogue.SetText(row.key, std::move(text));
  }
}

}  // namespace tevarro
