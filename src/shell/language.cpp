#include "shell/language.h"

namespace tevarro {

// Placeholder until the language files land: every text keeps its default.
void LoadLanguage(MessageCatalogue& catalogue, const std::string&, const std::string&) { catalogue.ResetToDefaults(); }

}  // namespace tevarro
