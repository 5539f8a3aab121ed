#pragma once
// Every user-visible text, keyed traduc0 .. traduc349, with its Spanish default; a language file
// may replace any of them.
#include <array>
#include <string>
#include <string_view>

namespace tevarro {

class MessageCatalogue {
 public:
  static constexpr int kKeyCount = 350;  // numbers 0..349; 57, 326 and 327 are not used

  MessageCatalogue();
  // The current text of traduc<number> (Spanish default until a language file replaces it).
  const std::string& Text(int number) const;
  // Replaces one text (what a language file does).
  void SetText(int number, std::string text);
  // Every text back to its Spanish default.
  void ResetToDefaults();
  // The Spanish default of traduc<number>; empty for unused numbers.
  static std::string_view DefaultText(int number);
  static bool IsUsed(int number);

 private:
  std::array<std::string, kKeyCount> texts_;
};

}  // namespace tevarro
