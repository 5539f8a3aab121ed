// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a language file over the Spanish defaults.
#include <gtest/gtest.h>

#include <string>

#include "shell/language.h"
#include "shell/message_catalogue.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

// Every text of the catalogue equals its default, except those listed.
void ExpectDefaultsExcept(const MessageCatalogue& catalogue, std::initializer_list<Key> changed) {
  for (const MessageDefault& row : MessageCatalogue::Defaults()) {
    bool is_changed = false;
    for (Key key : changed) is_changed = is_changed || key == row.key;
    if (!is_changed) {
      EXPECT_EQ(catalogue.Text(row.key), row.text) << row.number;
    }
  }
}

class LanguageLoading : public ::testing::Test {
 protected:
  void WriteLanguage(const std::string& name, const std::string& cp1252_text) {
    WriteFileBytes(dir.path() / (name + ".ini"), cp1252_text);
  }
  TempDir dir;
  MessageCatalogue catalogue;
};

TEST_F(LanguageLoading, OneKeyChangesOnlyThatMessage) {
  WriteLanguage("Test", "[Test]\r\ntraduc21=EEPROM read successfully!\r\n");
  LoadLanguage(catalogue, dir.str(), "Test");
  EXPECT_EQ(catalogue.Text(Key::EepromRead), "EEPROM read successfully!");
  ExpectDefaultsExcept(catalogue, {Key::EepromRead});
}

TEST_F(LanguageLoading, NothingToReadKeepsEveryDefault) {
  WriteLanguage("OtherSection", "[Something]\r\ntraduc21=Not this one\r\n");
  WriteLanguage("EmptyValues", "[EmptyValues]\r\ntraduc21=\r\ntraduc22=    \r\ntraduc69= \t \r\n");
  for (const std::string name : {"", "Absent", "OtherSection", "EmptyValues"}) {
    SCOPED_TRACE(name);
    catalogue.SetText(Key::EepromRead, "left over");
    LoadLanguage(catalogue, dir.str(), name);
    ExpectDefaultsExcept(catalogue, {});
  }
}

TEST_F(LanguageLoading, SwitchingLanguageLeavesNoTextOfThePreviousOne) {
  WriteLanguage("First", "[First]\r\ntraduc21=first\r\ntraduc22=first\r\n");
  WriteLanguage("Second", "[Second]\r\ntraduc22=second\r\n");
  LoadLanguage(catalogue, dir.str(), "First");
  LoadLanguage(catalogue, dir.str(), "Second");
  EXPECT_EQ(catalogue.Text(Key::EepromWritten), "second");
  ExpectDefaultsExcept(catalogue, {Key::EepromWritten});
}

// The file's own blanks never get through; a text whose Spanish default is padded or is a fragment
// gets the default's blanks back, so joined messages keep their spacing.
TEST_F(LanguageLoading, FileBlanksAreTrimmedAndTheDefaultsPaddingKept) {
  WriteLanguage("Pad",
                "[Pad]\r\n"
                "traduc21=   Read OK   \r\n"   // default has no padding
                "traduc69=  Serial Port  \r\n"  // " Puerto Serie "
                "traduc9=The length of line\r\n"
                "traduc10=is wrong.\r\n"
                "traduc0=, code:\r\n"
                "traduc34=. Continuing...\r\n");
  LoadLanguage(catalogue, dir.str(), "Pad");
  EXPECT_EQ(catalogue.Text(Key::EepromRead), "Read OK");
  EXPECT_EQ(catalogue.Text(Key::SerialGroupCaption), " Serial Port ");
  EXPECT_EQ(catalogue.Text(Key::CodeSeparator), ", code: ");
  EXPECT_EQ(catalogue.Text(Key::CorrectingTheError), ". Continuing...");
  EXPECT_EQ(catalogue.Text(Key::LineLengthOf) + "12" + catalogue.Text(Key::IsWrongLength), "The length of line 12 is wrong.");
}

TEST_F(LanguageLoading, Windows1252TextArrivesAsUtf8) {
  // "¡ Leída !" in Windows-1252: 0xA1 for "¡", 0xED for "í".
  WriteLanguage("Bytes", "[Bytes]\r\ntraduc21=\xA1 Le\xED" "da !\r\n");
  LoadLanguage(catalogue, dir.str(), "Bytes");
  EXPECT_EQ(catalogue.Text(Key::EepromRead), "¡ Leída !");
}

// The keys are dense while the numbers have gaps (57, 326, 327): the rows on either side of a gap
// and at both ends are where a shifted mapping would put a text on its neighbour.
TEST_F(LanguageLoading, EachLineLandsOnTheKeyItsNumberNames) {
  WriteLanguage("Edges",
                "[Edges]\r\n"
                "traduc0=first\r\n"
                "traduc56=before the gap\r\n"
                "traduc58=after the gap\r\n"
                "traduc325=before the pair\r\n"
                "traduc328=after the pair\r\n"
                "traduc349=last\r\n");
  LoadLanguage(catalogue, dir.str(), "Edges");
  struct Case {
    int number;
    Key key;
    const char* text;
  };
  const Case cases[] = {
      {0, Key::CodeSeparator, "first "},  // the default's trailing blank comes back
      {56, Key::DefaultValuesCaption, "before the gap"},
      {58, Key::SendCaption, "after the gap"},
      {325, Key::EraseInOneCommand, "before the pair"},
      {328, Key::ErasingChip, "after the pair "},
      {349, Key::Sections23Bct15, "last"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(MessageCatalogue::KeyOfNumber(c.number), c.key) << c.number;
    EXPECT_EQ(MessageCatalogue::NumberOf(c.key), c.number);
    EXPECT_EQ(MessageCatalogue::KeyName(c.key), "traduc" + std::to_string(c.number));
    EXPECT_EQ(catalogue.Text(c.key), c.text) << c.number;
  }
  ExpectDefaultsExcept(catalogue, {Key::CodeSeparator, Key::DefaultValuesCaption, Key::SendCaption,
                                   Key::EraseInOneCommand, Key::ErasingChip, Key::Sections23Bct15});
}

TEST_F(LanguageLoading, KeysOutsideTheCatalogueAreIgnored) {
  WriteLanguage("Extra", "[Extra]\r\ntraduc57=unused\r\ntraduc350=beyond\r\ntraduc21 = spaced key\r\n");
  LoadLanguage(catalogue, dir.str(), "Extra");
  EXPECT_FALSE(MessageCatalogue::KeyOfNumber(57));
  EXPECT_FALSE(MessageCatalogue::KeyOfNumber(350));
  EXPECT_EQ(catalogue.Text(Key::EepromRead), "spaced key");
  ExpectDefaultsExcept(catalogue, {Key::EepromRead});
}

}  // namespace
}  // namespace tevarro

namespace tevarro {
namespace {

// The program's own texts follow the language file's locale; a file may also word them itself,
// and switching back to a file without a locale brings back the Spanish ones.
TEST(OwnTexts, FollowTheLanguageFilesLocaleOrItsOwnWording) {
  testing::TempDir dir;
  MessageCatalogue catalogue;
  EXPECT_EQ(catalogue.Locale(), "");
  EXPECT_EQ(catalogue.Own(OwnText::SimulatedPort), "Decodificador simulado (demostración)");

  testing::WriteFileBytes(dir.path() / "English.ini", "[English]\r\nLocale=en\r\ntraduc52=Receive\r\n");
  LoadLanguage(catalogue, dir.str(), "English");
  EXPECT_EQ(catalogue.Locale(), "en");
  EXPECT_EQ(catalogue.Own(OwnText::SimulatedPort), "Simulated decoder (demonstration)");

  testing::WriteFileBytes(dir.path() / "Deutsch.ini",
                          "[Deutsch]\r\nLocale=de\r\nTevarro.SimulatedPort=Simulierter Decoder\r\n");
  LoadLanguage(catalogue, dir.str(), "Deutsch");
  EXPECT_EQ(catalogue.Locale(), "de");
  EXPECT_EQ(catalogue.Own(OwnText::SimulatedPort), "Simulierter Decoder");
  EXPECT_EQ(catalogue.Own(OwnText::DemonstrationTitle), "Demonstration: simulated decoder");

  testing::WriteFileBytes(dir.path() / "Old.ini", "[Old]\r\ntraduc52=Recibir\r\n");
  LoadLanguage(catalogue, dir.str(), "Old");
  EXPECT_EQ(catalogue.Locale(), "");
  EXPECT_EQ(catalogue.Own(OwnText::SimulatedPort), "Decodificador simulado (demostración)");
}

// Every own text has both columns and a key of its own, and the hint keeps its place for the button.
TEST(OwnTexts, TableIsComplete) {
  for (std::size_t i = 0; i < kOwnTextCount; ++i) {
    const OwnTextRow& row = kOwnTexts[i];
    EXPECT_EQ(static_cast<std::size_t>(row.id), i);
    EXPECT_FALSE(row.spanish.empty());
    EXPECT_FALSE(row.english.empty());
    EXPECT_EQ(row.key.substr(0, 8), "Tevarro.");
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(row.key, kOwnTexts[j].key);
  }
  EXPECT_NE(kOwnTexts[static_cast<std::size_t>(OwnText::UnreadEepromHint)].spanish.find("{1}"), std::string_view::npos);
  EXPECT_NE(kOwnTexts[static_cast<std::size_t>(OwnText::UnreadEepromHint)].english.find("{1}"), std::string_view::npos);
}

}  // namespace
}  // namespace tevarro
