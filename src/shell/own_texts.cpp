#include "shell/own_texts.h"

namespace tevarro {

std::string_view OwnTextFor(OwnText id, std::string_view locale) {
  const OwnTextRow& row = kOwnTexts[static_cast<std::size_t>(id)];
  // The program speaks Spanish unless told otherwise; for a language the table lacks, English is
  // the likelier second language of the bench.
  const bool spanish = locale.empty() || locale.substr(0, 2) == "es";
  return spanish ? row.spanish : row.english;
}

}  // namespace tevarro
