// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts of the editing tools that came after the message catalogue (undo, compare, CSV, the
// terminal's options): one row per text with its Spanish and English wording. They follow the
// chosen language: English when the English language file is chosen, Spanish otherwise.
#include <string>
#include <string_view>

#include "shell/settings.h"

namespace tevarro {

enum class ToolText {
  Undo,
  Redo,
  SortByName,
  SortBySid,
  SortByTransponder,
  ImportCsv,
  CsvSaveFilter,
  CsvOpenFilter,
  CsvNoHeader,
  CsvBadColumns,     // %1 line, %2 cells
  CsvTooManyRows,    // %1 rows, %2 slots
  CsvNotUtf8,
  CsvUnclosedQuote,  // %1 line
  GoToAddress,
  GoToAddressPrompt,
  BadAddress,
  Find,
  FindNext,
  FindPrompt,
  FindNotFound,
  CompareWithFile,
  CompareEqual,
  CompareDiffers,    // %1 differing bytes, %2 rows, %3 first address
  CompareOneDiffers, // %1 address
  VerifySummaryEqual,
  VerifySummaryDiffers,  // %1 differing rows, %2 first row address
  VerifySummaryOneDiffers,  // %1 row address
  JumpToFirst,
  ClearLog,
  HexView,
  Timestamps,
  MarkDirectionInSavedLog,
  Count,
};

// The text in the language of the settings (English when the chosen language is "English").
std::string_view ToolTextFor(ToolText text, const Settings& settings);
// The same text with %1, %2, %3 replaced by the arguments given.
std::string ToolTextWith(ToolText text, const Settings& settings, std::string_view a1, std::string_view a2 = {},
                         std::string_view a3 = {});
// Whether the settings choose the English texts.
bool EnglishChosen(const Settings& settings);

}  // namespace tevarro
