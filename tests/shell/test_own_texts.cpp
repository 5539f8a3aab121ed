// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/own_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/message.h"
#include "shell/message_catalogue.h"

namespace tevarro {
namespace {

MessageCatalogue InLocale(const std::string& locale) {
  MessageCatalogue catalogue;
  catalogue.SetLocale(locale);
  return catalogue;
}

TEST(OwnTexts, PlaceholdersTakeTheValuesInOrderAndAMissingValueLeavesNothing) {
  const MessageCatalogue english = InLocale("en");
  EXPECT_EQ(Render(Message(OwnText::PortRefusedSettings, {"/dev/ttyS0", "Invalid argument"}), english),
            "The serial port \"/dev/ttyS0\" did not accept the new settings: Invalid argument");
  EXPECT_EQ(Render(Message(OwnText::PortPermission, {"/dev/ttyUSB0", "uucp"}), english),
            "No permission to use the serial port /dev/ttyUSB0. Add your user to the group that owns it, uucp "
            "(sudo usermod -aG uucp $USER), then log out and in again.");
  EXPECT_EQ(Render(Message(OwnText::PortInUse), english),
            "The serial port  is in use by another program. Close that program (a terminal, a modem manager) and "
            "choose the port again.");
  EXPECT_EQ(Render(Message(OwnText::NoTableImage), english), "No table image is loaded.");
}

// An own text is worded by the catalogue it is shown with, its values and the words around it
// kept; a reason that is a message of its own is worded by the same catalogue, so that one
// dialog never mixes two languages.
TEST(OwnTexts, ACatalogueWordsOwnTextsAndTheirReasonsInItsLanguage) {
  const MessageCatalogue spanish = InLocale("es");
  const MessageCatalogue english = InLocale("en");
  MessageCatalogue own_wording = InLocale("de");
  own_wording.SetOwnText(OwnText::PortInUse, "{1} ist belegt.");
  const Message in_use(OwnText::PortInUse, {"/dev/ttyS0"});
  const Message refused(OwnText::PortRefusedSettings, {"/dev/ttyS0", in_use});
  struct Case {
    const MessageCatalogue& catalogue;
    Message message;
    std::string shown;
  };
  const Case cases[] = {
      {spanish, Message(OwnText::SaveTargetIsAFolder, {"/tmp/a \"b\""}),
       "No se puede escribir \"/tmp/a \"b\"\": es una carpeta. Elija un nombre de fichero."},
      // The system's words are a value: shown as the system gave them.
      {spanish, Message(OwnText::FileCannotWrite, {"/tmp/x", "No space left on device"}),
       "No se puede escribir \"/tmp/x\": No space left on device"},
      {spanish, Message::Raw("Tevarro: ") + Message(OwnText::PortNotSerial, {"/dev/null"}),
       "Tevarro: " + FillPlaceholders(OwnTextFor(OwnText::PortNotSerial, "es"), {"/dev/null"})},
      // Words that are not ours are never read as a text with placeholders.
      {spanish, Message::Raw("Not one of ours: {1}."), "Not one of ours: {1}."},
      {english, in_use, FillPlaceholders(OwnTextFor(OwnText::PortInUse, "en"), {"/dev/ttyS0"})},
      {own_wording, in_use, "/dev/ttyS0 ist belegt."},
      {spanish, refused,
       "El puerto serie \"/dev/ttyS0\" no ha aceptado los nuevos parámetros: Otro programa está usando el puerto "
       "serie /dev/ttyS0. Cierre ese programa (un terminal, un gestor de módems) y vuelva a elegir el puerto."},
      {english, refused,
       "The serial port \"/dev/ttyS0\" did not accept the new settings: The serial port /dev/ttyS0 is in use by "
       "another program. Close that program (a terminal, a modem manager) and choose the port again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Render(c.message, c.catalogue), c.shown);
  }
}

}  // namespace
}  // namespace tevarro
