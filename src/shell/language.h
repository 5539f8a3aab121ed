// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Language files: DataDir + name + ".ini", section named like the language, keys traduc0..traduc349.
#include <string>
#include <string_view>
#include <vector>

#include "shell/data_dir.h"
#include "shell/ini_file.h"
#include "shell/message_catalogue.h"

namespace tevarro {

// Reads the language file of language_name into the catalogue: every key in use takes the file's
// text, or its Spanish default when the key is missing or empty (or the name is empty, or the file
// or its section missing). INI values are trimmed, so a text whose default begins or ends with
// blanks gets the default's blanks around the file's text.
void LoadLanguage(MessageCatalogue& catalogue, const DataFolders& folders, const std::string& language_name);

// The locale variables that name the language of messages, as the process got them (empty when
// unset).
struct LocaleEnvironment {
  std::string lc_all;
  std::string lc_messages;
  std::string lang;

  static LocaleEnvironment FromProcess();
};

// The language the program starts in before the user has chosen one: "es" when the locale that
// rules messages (LC_ALL, else LC_MESSAGES, else LANG, the first one set and not empty) is a
// Spanish one (es, es_ES.UTF-8, es_AR@euro ...), "en" for any other, "C" and none included.
std::string_view FirstStartLocale(const LocaleEnvironment& environment);

// The position in languages of the first language file whose Locale is the language of locale
// ("es" matches es and es_ES; a file without Locale is Spanish); 0 when none is.
int LanguageIndexForLocale(const std::vector<std::string>& languages, const DataFolders& folders,
                           std::string_view locale);

// The position in languages (built from settings_file) that the program starts in: the stored
// Idioma, or at a first start (no Idioma in the file) the one LanguageIndexForLocale picks.
int StartLanguageIndex(const IniFile& settings_file, int stored_index, const std::vector<std::string>& languages,
                       const DataFolders& folders, const LocaleEnvironment& locale);

// The language the settings in folders start the programs in, loaded into catalogue: for what
// is said before a session has read its settings (the data directory's notice).
void LoadStartLanguage(MessageCatalogue& catalogue, const DataFolders& folders,
                       const LocaleEnvironment& locale = LocaleEnvironment::FromProcess());

}  // namespace tevarro
