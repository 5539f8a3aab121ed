// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The validating setter of the settings file. The reader bends what it cannot use (a number out
// of range is clamped, an index outside its list selects nothing, a text that is not a number
// reads as the default); a command that sets keys refuses such a value instead, so that what is
// written is what will be read.
#include <string>
#include <utility>
#include <vector>

#include "shell/data_dir.h"
#include "shell/ini_file.h"
#include "shell/message.h"

namespace tevarro {

// Writes each key=value of pairs into ini, the user's settings file, with the file's writer (an existing
// line replaced in place, a new key last in its section), unless one of them is refused: a key
// that is neither in the key table nor a numbered list key within its numbers (Idioma5,
// FlashIC3, Model1E); a value its key's type refuses (text where a number is needed, a check
// state other than 0 or 1, an address or LNB field with other characters or more digits than it
// holds, a file name with a folder in it, a value with blanks at its ends or a line break); a
// number outside its lower bound or track bar; an index outside the list it selects from, with
// the lists as the written file (over the shipped one) builds them from folders; the two satellites or the two table
// positions made equal. An empty value is taken: it reads as the key's default. Returns the
// reason of the first refusal, and ini is then as it was; empty on success.
Message SetSettings(IniFile& ini, const std::vector<std::pair<std::string, std::string>>& pairs,
                    const DataFolders& folders, const std::vector<std::string>& serial_ports);

}  // namespace tevarro
