// SPDX-License-Identifier: GPL-3.0-or-later
// One holder of the decoder's links at a time, in a whole session: a terminal command, a JTAG
// operation refreshing the window, and the serial link's reply time-out between them.
#include <gtest/gtest.h>

#include <algorithm>

#include "session/session.h"
#include "sim/simulated_decoder.h"
#include "support/fake_host.h"
#include "support/fake_serial_port.h"

namespace tevarro::testing {
namespace {

using Lines = std::vector<std::string>;

class LinksBusyTest : public ::testing::Test {
 protected:
  LinksBusyTest() {
    HostServices services = host.Services(&port);
    services.port_io = &decoder.parallel_port();
    services.repaint = &repaint;
    session = std::make_unique<Session>(services, host.dir.str());
    session->work_tabs.changed.Connect([this](bool enabled) { tab_changes.push_back(enabled); });
  }
  FakeTimer* ReplyTimer() {
    for (FakeTimer* t : host.timers.created)
      if (t->active) return t;
    return nullptr;
  }
  std::size_t NoReplyLines() const {
    const std::string none = session->catalogue.Text(Key::NoReply);
    const Lines lines = session->terminal_log.Lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), none));
  }
  // "Código de la CPU" as the JTAG page runs it.
  IdentifyResult IdentifyCpu() {
    OperationContext ctx = session->Context();
    return session->jtag.IdentifyCpu(IdentifyRequest{}, ctx);
  }

  FakeHost host;
  FakeSerialPort port;
  sim::SimulatedDecoder decoder;
  FakeRepaint repaint;
  std::unique_ptr<Session> session;
  std::vector<bool> tab_changes;
};

// The case that once re-enabled the pages in the middle of "Código de la CPU": a reply time-out
// comes due at the operation's refresh point. It belongs to the serial link's client and waits
// for the links to be given back.
TEST_F(LinksBusyTest, AReplyTimeOutDueWhileAJtagOperationRefreshesWaitsForItsEnd) {
  // A command whose reply is still awaited when the JTAG operation starts (sent on the link as
  // any client may; the terminal itself would have held the links).
  session->serial_link.SetOperationKind(OperationKind::Terminal);
  session->serial_link.SendCommand("%PR?C2");
  FakeTimer* timer = ReplyTimer();
  ASSERT_NE(timer, nullptr);
  std::vector<bool> enabled_at_refresh;
  std::vector<std::size_t> no_reply_at_refresh;
  repaint.at_refresh = [&] {
    if (timer->active) timer->Fire();
    enabled_at_refresh.push_back(session->work_tabs.Enabled());
    no_reply_at_refresh.push_back(NoReplyLines());
  };
  tab_changes.clear();
  EXPECT_TRUE(IdentifyCpu().ok());
  ASSERT_FALSE(enabled_at_refresh.empty()) << "the operation has refresh points";
  for (bool enabled : enabled_at_refresh) EXPECT_FALSE(enabled) << "the pages stay disabled inside the operation";
  for (std::size_t n : no_reply_at_refresh) EXPECT_EQ(n, 0u) << "no false no-reply inside the operation";
  // At the release the time-out that waited runs: now the missing reply is real news.
  EXPECT_EQ(NoReplyLines(), 1u);
  EXPECT_FALSE(session->serial_link.ReplyTimerActive());
  EXPECT_TRUE(session->work_tabs.Enabled());
  EXPECT_EQ(tab_changes.front(), false);
  EXPECT_EQ(tab_changes.back(), true);
}

// The other way round: a terminal command waits for its reply, so "Código de la CPU" does not
// start; the pages stay usable to type the next line.
TEST_F(LinksBusyTest, ATerminalCommandWaitingForItsReplyKeepsTheJtagOperationFromStarting) {
  OperationContext ctx = session->Context();
  ASSERT_TRUE(session->terminal.Start(TerminalCommand{"%PR?", true}, ctx));
  EXPECT_TRUE(session->busy.HeldBy(BusyOwner::Terminal));
  EXPECT_TRUE(session->work_tabs.Enabled()) << "the terminal page stays usable while its command waits";
  const std::uint64_t accesses = decoder.parallel_port().reads() + decoder.parallel_port().writes();
  host.dialogs.shown.clear();
  const IdentifyResult refused = IdentifyCpu();
  EXPECT_FALSE(refused.read);
  EXPECT_EQ(refused.outcome, Outcome::Failed);
  EXPECT_EQ(decoder.parallel_port().reads() + decoder.parallel_port().writes(), accesses) << "the port untouched";
  ASSERT_EQ(host.dialogs.shown.size(), 1u) << "the page says why";
  EXPECT_TRUE(session->jtag_log.Lines().empty()) << "nothing logged as if it had started";
  // An EEPROM transfer is refused the same way, naming what holds the links, in the window's
  // language.
  session->catalogue.SetLocale("en");
  host.dialogs.catalogue = &session->catalogue;
  EXPECT_FALSE(session->eeprom_transfer.Start(EepromTransferRequest{}, ctx));
  EXPECT_EQ(host.dialogs.LastText(),
            "The links to the decoder are busy with a terminal command waiting for its reply. Nothing was sent: wait "
            "until it ends, then try again.");
  EXPECT_EQ(port.written, Lines{"%PR?C2"});
  // The reply gives the links back.
  port.Receive("$.PR\r");
  EXPECT_FALSE(session->busy.Held());
  EXPECT_TRUE(IdentifyCpu().ok());
}

// An operation that holds the links disables the pages; the pages come back when it ends,
// however it ends.
TEST_F(LinksBusyTest, ThePagesFollowTheHolderOfTheLinks) {
  OperationContext ctx = session->Context();
  ASSERT_TRUE(session->eeprom_transfer.Start(EepromTransferRequest{}, ctx));
  EXPECT_FALSE(session->work_tabs.Enabled());
  FakeTimer* timer = ReplyTimer();
  ASSERT_NE(timer, nullptr);
  timer->Fire();
  EXPECT_TRUE(session->work_tabs.Enabled());
  EXPECT_FALSE(session->busy.Held());
}

}  // namespace
}  // namespace tevarro::testing
