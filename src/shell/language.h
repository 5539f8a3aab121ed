// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Language files: DataDir + name + ".ini", section named like the language, keys traduc0..traduc349.
#include <string>

#include "shell/message_catalogue.h"

namespace tevarro {

// Reads the language file of language_name into the catalogue: every key in use takes the file's
// text, or its Spanish default when the key is missing or empty (or the name is empty, or the file
// or its section missing). INI values are trimmed, so a text whose default begins or ends with
// blanks gets the default's blanks around the file's text.
void LoadLanguage(MessageCatalogue& catalogue, const std::string& data_dir, const std::string& language_name);

}  // namespace tevarro
