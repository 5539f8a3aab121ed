#include "shell/message_catalogue.h"

namespace tevarro {

// Placeholder until the catalogue table lands: every text reads as its key.
std::string_view MessageCatalogue::DefaultText(int number) {
  static std::array<std::string, kKeyCount> keys = [] {
    std::array<std::string, kKeyCount> k;
    for (int i = 0; i < kKeyCount; ++i) k[static_cast<std::size_t>(i)] = "traduc" + std::to_string(i);
    return k;
  }();
  if (number < 0 || number >= kKeyCount) return {};
  return keys[static_cast<std::size_t>(number)];
}

bool MessageCatalogue::IsUsed(int number) {
  return number >= 0 && number < kKeyCount && number != 57 && number != 326 && number != 327;
}

MessageCatalogue::MessageCatalogue() { ResetToDefaults(); }

const std::string& MessageCatalogue::Text(int number) const {
  static const std::string kEmpty;
  if (number < 0 || number >= kKeyCount) return kEmpty;
  return texts_[static_cast<std::size_t>(number)];
}

void MessageCatalogue::SetText(int number, std::string text) {
  if (number < 0 || number >= kKeyCount) return;
  texts_[static_cast<std::size_t>(number)] = std::move(text);
}

void MessageCatalogue::ResetToDefaults() {
  for (int i = 0; i < kKeyCount; ++i) texts_[static_cast<std::size_t>(i)] = std::string(DefaultText(i));
}

}  // namespace tevarro
