// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped data directory: its settings file lists files that exist, the two language files
// are complete, and the symbol-rate tables are full.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ini_file.h"
#include "shell/language.h"
#include "shell/message_catalogue.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

using testing::ReadFileBytes;
using testing::SourceDir;

std::string ShippedDir() { return (SourceDir() / "data" / "INIs").string() + "/"; }

IniFile LoadShipped(const std::string& name) {
  const std::string path = ShippedDir() + name + ".ini";
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  return IniFile::Load(path);
}

// The description|pattern pairs of a filter, patterns only.
std::vector<std::string> FilterPatterns(std::string_view filter) {
  std::vector<std::string> patterns;
  std::size_t start = 0;
  for (int part = 0;; ++part) {
    const std::size_t bar = filter.find('|', start);
    const std::string_view piece = filter.substr(start, bar == std::string_view::npos ? bar : bar - start);
    if (part % 2 == 1) patterns.emplace_back(piece);
    if (bar == std::string_view::npos) return patterns;
    start = bar + 1;
  }
}

// Keys "traducN" that a language file defines but the catalogue does not use: typos a translator
// would never notice, since such a text is silently ignored.
std::vector<std::string> UnknownKeys(const IniFile& file) {
  std::set<std::string> known;
  for (const MessageDefault& row : MessageCatalogue::Defaults()) known.insert(MessageCatalogue::KeyName(row.key));
  // The file's language, and the program's own texts.
  known.insert("Locale");
  for (const OwnTextRow& row : kOwnTexts) known.insert(std::string(row.key));
  std::vector<std::string> unknown;
  for (const std::string& line : file.Lines()) {
    const std::size_t eq = line.find('=');
    if (line.empty() || line[0] == ';' || line[0] == '[' || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (!known.count(key)) unknown.push_back(key);
  }
  return unknown;
}

void ExpectCrLfLines(const std::string& name) {
  const std::string bytes = ReadFileBytes(ShippedDir() + name + ".ini");
  ASSERT_FALSE(bytes.empty()) << name;
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << name << ": bare LF at byte " << i;
    }
}

TEST(LanguageShippedFiles, SettingsFileListsTheShippedFilesOnly) {
  const IniFile settings = LoadShipped("Tevarro");
  const std::string languages[] = {"Castellano", "English"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(settings.ReadString("TForm1", "Idioma" + std::to_string(i), ""), languages[i]);
    EXPECT_TRUE(std::filesystem::exists(ShippedDir() + languages[i] + ".ini")) << languages[i];
  }
  // The default symbol-rate index is 2, so three tables must be listed.
  for (int i = 0; i < 3; ++i) {
    const std::string name = settings.ReadString("TForm1", "SR" + std::to_string(i), "");
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_TRUE(std::filesystem::exists(ShippedDir() + name + ".ini")) << name;
  }
  // Any other key would override a built-in default for every new installation; the one wanted
  // is the choice of the shipped example board, whose chips the simulated decoder carries.
  for (const std::string& line : settings.Lines()) {
    if (line.empty() || line[0] == ';' || line[0] == '[') continue;
    const std::string key = line.substr(0, line.find('='));
    const bool list_key = key.rfind("Idioma", 0) == 0 || key.rfind("SR", 0) == 0 || key.rfind("FlashIC", 0) == 0 ||
                          (key.rfind("Model", 0) == 0 && key.size() > 5);
    EXPECT_TRUE(list_key || line == "Model=1") << line;
  }
}

TEST(LanguageShippedFiles, SpanishFileDefinesEveryKeyAndLoadsToTheDefaults) {
  const IniFile file = LoadShipped("Castellano");
  for (const MessageDefault& row : MessageCatalogue::Defaults())
    EXPECT_NE(file.ReadString("Castellano", MessageCatalogue::KeyName(row.key), "<missing>"), "<missing>")
        << row.number;
  EXPECT_TRUE(UnknownKeys(file).empty());
  ExpectCrLfLines("Castellano");

  MessageCatalogue catalogue;
  catalogue.SetText(Key::EepromRead, "stale");
  LoadLanguage(catalogue, ShippedDir(), "Castellano");
  for (const MessageDefault& row : MessageCatalogue::Defaults())
    EXPECT_EQ(catalogue.Text(row.key), row.text) << row.number;
}

TEST(LanguageShippedFiles, EnglishFileTranslatesEveryKey) {
  // Texts that read the same in both languages: abbreviations, units, names, codes.
  const std::set<Key> same_by_nature = {
      Key::TerminalPage,     Key::TerminalGroupCaption, Key::ForumAddress,  Key::CommandDl,
      Key::ChannelTransponderHeading, Key::SidHeading, Key::VpidHeading,    Key::ApidHeading,
      Key::VecmHeading,      Key::AecmHeading,          Key::PcrHeading,    Key::StatusHeading,
      Key::TransponderNumberHeading, Key::NetworkHeading, Key::FecHeading,  Key::PolarityHeading,
      Key::SymbolRateHeading, Key::SatelliteHeading,    Key::MillisecondsUnit, Key::BytesPerSecond,
      Key::LengthTo0AF};
  const IniFile file = LoadShipped("English");
  for (const MessageDefault& row : MessageCatalogue::Defaults())
    EXPECT_NE(file.ReadString("English", MessageCatalogue::KeyName(row.key), "<missing>"), "<missing>")
        << row.number;
  EXPECT_TRUE(UnknownKeys(file).empty());
  ExpectCrLfLines("English");

  MessageCatalogue catalogue;
  LoadLanguage(catalogue, ShippedDir(), "English");
  for (const MessageDefault& row : MessageCatalogue::Defaults()) {
    const std::string& text = catalogue.Text(row.key);
    if (same_by_nature.count(row.key)) {
      EXPECT_EQ(text, row.text) << row.number;
    } else {
      EXPECT_NE(text, row.text) << row.number << " left untranslated";
    }
    // A file dialog must still offer the same file types.
    if (row.text.find('|') != std::string_view::npos) {
      EXPECT_EQ(FilterPatterns(text), FilterPatterns(row.text)) << row.number;
    }
  }
  EXPECT_EQ(catalogue.Text(Key::LineLengthOf) + "5" + catalogue.Text(Key::IsWrongLength), "The length of line 5 is wrong.");
  EXPECT_EQ(catalogue.Text(Key::SerialGroupCaption), " Serial Port ");
}

TEST(LanguageShippedFiles, SymbolRateTablesHoldSixteenRates) {
  const IniFile settings = LoadShipped("Tevarro");
  for (int i = 0; i < 3; ++i) {
    const std::string name = settings.ReadString("TForm1", "SR" + std::to_string(i), "");
    SCOPED_TRACE(name);
    const IniFile table = LoadShipped(name);
    for (int k = 0; k < 16; ++k) {
      const char key[] = {'v', 'a', 'l', 'u', 'e', '0', "0123456789ABCDEF"[k], '\0'};
      const std::int64_t rate = table.ReadInteger(name, key, 0);
      EXPECT_GE(rate, 1000) << key;  // kS/s: DVB-S carriers run from about 1000 to 45000
      EXPECT_LE(rate, 45000) << key;
    }
    ExpectCrLfLines(name);
  }
}

}  // namespace
}  // namespace tevarro

namespace tevarro {
namespace {

// The shipped language files word the program's own texts as the table does, so a translator who
// copies Castellano.ini finds them all.
TEST(LanguageShippedFiles, OwnTextsMatchTheTableInBothLanguages) {
  for (const char* name : {"Castellano", "English"}) {
    MessageCatalogue catalogue;
    LoadLanguage(catalogue, ShippedDir(), name);
    const bool spanish = std::string(name) == "Castellano";
    EXPECT_EQ(catalogue.Locale(), spanish ? "es" : "en");
    for (const OwnTextRow& row : kOwnTexts)
      EXPECT_EQ(catalogue.Own(row.id), spanish ? row.spanish : row.english) << name << " " << row.key;
  }
}

}  // namespace
}  // namespace tevarro
