// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "shell/busy.h"
#include "shell/language.h"
#include "shell/log_view.h"
#include "shell/message.h"
#include "shell/message_catalogue.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

MessageCatalogue English() {
  MessageCatalogue c;
  c.SetLocale("en");
  c.SetText(Key::ErrorAtAddress, "An error occurred at address : ");
  return c;
}

TEST(MessageTest, AFrameAndTheReasonInsideItSpeakOneLanguage) {
  // The port refused its new settings because another program holds it: the reason is a message
  // of its own, so it follows the frame's language instead of arriving worded already.
  const Message reason(OwnText::PortInUse, {"/dev/ttyS0"});
  const Message text(OwnText::PortRefusedSettings, {"/dev/ttyS0", reason});
  const std::string spanish = Render(text, nullptr);
  EXPECT_EQ(spanish.find("did not accept"), std::string::npos) << spanish;
  EXPECT_EQ(spanish.find("in use by another"), std::string::npos) << spanish;
  EXPECT_NE(spanish.find("Otro programa está usando el puerto serie /dev/ttyS0"), std::string::npos) << spanish;
  const MessageCatalogue english = English();
  const std::string in_english = Render(text, english);
  EXPECT_EQ(in_english.find("Otro programa"), std::string::npos) << in_english;
  EXPECT_NE(in_english.find("did not accept the new settings: The serial port /dev/ttyS0 is in use"), std::string::npos)
      << in_english;
}

TEST(MessageTest, CatalogueTextsJoinWithValuesAsTheyAlwaysDid) {
  const Message m = Message(Key::ErrorAtAddress) + "7FE00100";
  EXPECT_EQ(Render(m, nullptr), "Se ha producido un error en la dirección : 7FE00100");
  EXPECT_EQ(Render(m, English()), "An error occurred at address : 7FE00100");
  EXPECT_TRUE(m.Mentions(Key::ErrorAtAddress));
  EXPECT_FALSE(m.Mentions(Key::NoReply));
  // However the raw words were put together, the same message compares equal.
  EXPECT_EQ(Message(Key::ErrorAtAddress) + "7FE0" + "0100", m);
  EXPECT_TRUE(Message::Raw("").empty());
}

TEST(MessageTest, ALogRendersItsOwnLinesInTheLanguageOfTheMomentAndWireLinesAsTheyCame) {
  MessageCatalogue catalogue;
  LogView log(&catalogue);
  log.Append(Key::NoReply);
  log.Append("$?C0\r");
  EXPECT_EQ(log.Lines().front(), "¡ No hay respuesta del decodificador en ese puerto serie !");
  catalogue.SetText(Key::NoReply, "No reply from the decoder on that serial port!");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"No reply from the decoder on that serial port!", "$?C0\r"}));
  EXPECT_EQ(log.Entries()[1].info.kind, LogLineKind::Received);
}

TEST(BusyTokenTest, OneHolderAtATimeJobsNestAndDeferredWorkWaitsForTheRelease) {
  BusyToken busy;
  std::vector<BusyOwner> changes;
  busy.changed.Connect([&](BusyOwner o) { changes.push_back(o); });
  int timeouts = 0;
  ASSERT_TRUE(busy.TryTake(BusyOwner::Jtag));
  EXPECT_FALSE(busy.TryTake(BusyOwner::Terminal));
  // A time-out of the terminal that comes due while the JTAG operation refreshes waits.
  busy.RunWhenFreeOf(BusyOwner::Terminal, [&] { ++timeouts; });
  EXPECT_EQ(timeouts, 0);
  busy.RunWhenFreeOf(BusyOwner::Jtag, [&] { ++timeouts; });  // the holder's own work runs at once
  EXPECT_EQ(timeouts, 1);
  busy.Release(BusyOwner::Jtag);
  EXPECT_EQ(timeouts, 2);
  EXPECT_EQ(changes, (std::vector<BusyOwner>{BusyOwner::Jtag, BusyOwner::None}));

  // A backup holds the links for its whole run; its reads run inside it, nobody else's do.
  ASSERT_TRUE(busy.TryTake(BusyOwner::Backup));
  EXPECT_FALSE(busy.TryTake(BusyOwner::Jtag));
  {
    BusyLease read(busy, BusyOwner::Jtag, BusyOwner::Backup);
    EXPECT_TRUE(read.taken());
    EXPECT_EQ(busy.current(), BusyOwner::Jtag);
    EXPECT_EQ(busy.holder(), BusyOwner::Backup);
  }
  EXPECT_EQ(busy.current(), BusyOwner::Backup);
  busy.Release(BusyOwner::Backup);
  EXPECT_FALSE(busy.Held());
}

}  // namespace
}  // namespace tevarro
