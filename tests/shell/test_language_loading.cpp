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
void ExpectDefaultsExcept(const MessageCatalogue& catalogue, std::initializer_list<int> changed) {
  for (const MessageDefault& row : MessageCatalogue::Defaults()) {
    bool is_changed = false;
    for (int n : changed) is_changed = is_changed || n == row.number;
    if (!is_changed) {
      EXPECT_EQ(catalogue.Text(row.number), row.text) << row.number;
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
  EXPECT_EQ(catalogue.Text(21), "EEPROM read successfully!");
  ExpectDefaultsExcept(catalogue, {21});
}

TEST_F(LanguageLoading, NothingToReadKeepsEveryDefault) {
  WriteLanguage("OtherSection", "[Something]\r\ntraduc21=Not this one\r\n");
  WriteLanguage("EmptyValues", "[EmptyValues]\r\ntraduc21=\r\ntraduc22=    \r\ntraduc69= \t \r\n");
  for (const std::string name : {"", "Absent", "OtherSection", "EmptyValues"}) {
    SCOPED_TRACE(name);
    catalogue.SetText(21, "left over");
    LoadLanguage(catalogue, dir.str(), name);
    ExpectDefaultsExcept(catalogue, {});
  }
}

TEST_F(LanguageLoading, SwitchingLanguageLeavesNoTextOfThePreviousOne) {
  WriteLanguage("First", "[First]\r\ntraduc21=first\r\ntraduc22=first\r\n");
  WriteLanguage("Second", "[Second]\r\ntraduc22=second\r\n");
  LoadLanguage(catalogue, dir.str(), "First");
  LoadLanguage(catalogue, dir.str(), "Second");
  EXPECT_EQ(catalogue.Text(22), "second");
  ExpectDefaultsExcept(catalogue, {22});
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
  EXPECT_EQ(catalogue.Text(21), "Read OK");
  EXPECT_EQ(catalogue.Text(69), " Serial Port ");
  EXPECT_EQ(catalogue.Text(0), ", code: ");
  EXPECT_EQ(catalogue.Text(34), ". Continuing...");
  EXPECT_EQ(catalogue.Text(9) + "12" + catalogue.Text(10), "The length of line 12 is wrong.");
}

TEST_F(LanguageLoading, Windows1252TextArrivesAsUtf8) {
  // "¡ Leída !" in Windows-1252: 0xA1 for "¡", 0xED for "í".
  WriteLanguage("Bytes", "[Bytes]\r\ntraduc21=\xA1 Le\xED" "da !\r\n");
  LoadLanguage(catalogue, dir.str(), "Bytes");
  EXPECT_EQ(catalogue.Text(21), "¡ Leída !");
}

TEST_F(LanguageLoading, KeysOutsideTheCatalogueAreIgnored) {
  WriteLanguage("Extra", "[Extra]\r\ntraduc57=unused\r\ntraduc350=beyond\r\ntraduc21 = spaced key\r\n");
  LoadLanguage(catalogue, dir.str(), "Extra");
  EXPECT_TRUE(catalogue.Text(57).empty());
  EXPECT_TRUE(catalogue.Text(350).empty());
  EXPECT_EQ(catalogue.Text(21), "spaced key");
  ExpectDefaultsExcept(catalogue, {21});
}

}  // namespace
}  // namespace tevarro
