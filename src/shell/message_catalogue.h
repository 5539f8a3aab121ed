// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every user-visible text, one per Key, with its Spanish default; a language file names them
// traduc0 .. traduc349 and may replace any of them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/catalogue_keys.h"
#include "shell/own_texts.h"

namespace tevarro {

// What the program does with a text once a language is loaded: keeps it for the parts that show
// it later (messages, dialog texts, file filters, headings), applies it at once to a control of the
// main window, or both.
enum class TextUse : std::uint8_t { Kept, Applied, Both };

// One row of the built-in table: the key, its number in a language file (traduc<number>), its
// Spanish default (UTF-8), its use.
struct MessageDefault {
  Key key;
  int number;
  std::string_view text;
  TextUse use;
};

class MessageCatalogue {
 public:
  static constexpr int kKeyCount = 350;      // numbers 0..349; 57, 326 and 327 are not used
  static constexpr int kUsedKeyCount = 347;  // the keys a language file may define

  MessageCatalogue();
  // The current text of key (Spanish default until a language file replaces it).
  const std::string& Text(Key key) const;
  // Replaces one text (what a language file does).
  void SetText(Key key, std::string text);
  // Every text back to its Spanish default, the locale to Spanish.
  void ResetToDefaults();
  // The language of the loaded texts ("es", "en", ...), for the toolkit's own dialogs and the
  // program's own texts; empty means Spanish.
  const std::string& Locale() const { return locale_; }
  // Sets the locale and takes every own text from its column (a language file may then replace
  // single ones with SetOwnText).
  void SetLocale(std::string locale);
  const std::string& Own(OwnText id) const { return own_[static_cast<std::size_t>(id)]; }
  void SetOwnText(OwnText id, std::string text) { own_[static_cast<std::size_t>(id)] = std::move(text); }
  // The Spanish default of key.
  static std::string_view DefaultText(Key key);
  // True for texts the catalogue keeps for later lookup (TextUse Kept or Both).
  static bool IsKept(Key key);
  // True for texts applied at once as captions, list entries or headings (Applied or Both).
  static bool IsApplied(Key key);
  // "traduc" + number, the name of that text in a language file.
  static std::string KeyName(Key key);
  // The key that a language file names traduc<number>; none for numbers not in use.
  static std::optional<Key> KeyOfNumber(int number);
  // The number of key in a language file.
  static int NumberOf(Key key);
  // The built-in table, one row per key in use, in ascending number order.
  static std::span<const MessageDefault> Defaults();

 private:
  std::array<std::string, kUsedKeyCount> texts_;
  std::string locale_;
  std::array<std::string, kOwnTextCount> own_;
};

}  // namespace tevarro
