// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/own_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/message_catalogue.h"

namespace tevarro {
namespace {

TEST(OwnTexts, PlaceholdersTakeTheValuesInOrderAndAMissingValueLeavesNothing) {
  EXPECT_EQ(OwnMessage(OwnText::PortRefusedSettings, {"/dev/ttyS0", "Invalid argument"}),
            "The serial port \"/dev/ttyS0\" did not accept the new settings: Invalid argument");
  EXPECT_EQ(OwnMessage(OwnText::PortPermission, {"/dev/ttyUSB0", "uucp"}),
            "No permission to use the serial port /dev/ttyUSB0. Add your user to the group that owns it, uucp "
            "(sudo usermod -aG uucp $USER), then log out and in again.");
  EXPECT_EQ(OwnMessage(OwnText::PortInUse), "The serial port  is in use by another program. Close that program (a "
                                            "terminal, a modem manager) and choose the port again.");
  EXPECT_EQ(OwnMessage(OwnText::NoTableImage), "No table image is loaded.");
}


// The core words its own messages in English; the window shows them in its language, values
// and the caller's words around them kept.
TEST(OwnTexts, ACatalogueRewordsTheCoresEnglishMessages) {
  MessageCatalogue spanish;
  spanish.SetLocale("es");
  MessageCatalogue english;
  english.SetLocale("en");
  MessageCatalogue own_wording;
  own_wording.SetLocale("de");
  own_wording.SetOwnText(OwnText::PortInUse, "{1} ist belegt.");
  struct Case {
    const MessageCatalogue& catalogue;
    std::string message;
    std::string shown;
  };
  const Case cases[] = {
      {spanish, OwnMessage(OwnText::SaveTargetIsAFolder, {"/tmp/a \"b\""}),
       "No se puede escribir \"/tmp/a \"b\"\": es una carpeta. Elija un nombre de fichero."},
      // The most literal text wins over "Cannot write "{1}": {2}".
      {spanish, OwnMessage(OwnText::FileCannotWrite, {"/tmp/x", "No space left on device"}),
       "No se puede escribir \"/tmp/x\": No space left on device"},
      {spanish, "Tevarro: " + OwnMessage(OwnText::PortNotSerial, {"/dev/null"}),
       "Tevarro: " + FillPlaceholders(OwnTextFor(OwnText::PortNotSerial, "es"), {"/dev/null"})},
      {spanish, "Not one of ours: {1}.", "Not one of ours: {1}."},
      {english, OwnMessage(OwnText::PortInUse, {"/dev/ttyS0"}), OwnMessage(OwnText::PortInUse, {"/dev/ttyS0"})},
      {own_wording, OwnMessage(OwnText::PortInUse, {"/dev/ttyS0"}), "/dev/ttyS0 ist belegt."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.catalogue.Reworded(c.message), c.shown);
  }
}

}  // namespace
}  // namespace tevarro
