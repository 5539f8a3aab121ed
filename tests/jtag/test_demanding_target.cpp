// SPDX-License-Identifier: GPL-3.0-or-later
// The program's JTAG stack against a target that takes its time and asks for every step: late
// acknowledges up to the wait's bound and past it, a long preparation kept alive by
// acknowledges, a block read given up halfway that the target then sends on, trap commands and
// a DCU start that need their polls and re-reads (bounds included), polls that get no answer at
// all, and the switches behind the bench doctor's chain and TDO checks.
#include <gtest/gtest.h>

#include <numeric>

#include "jtag_rig.h"
#include "support/fake_host.h"
#include "support/simulated_cable_session.h"

namespace tevarro {
namespace {

using testing::JtagRig;

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 29 + (i >> 8));
  return v;
}

std::vector<std::uint8_t> Ram(const JtagRig& rig, std::uint32_t address, std::size_t n) {
  auto from = rig.memories.ram.begin() + (address - sim::kSimRamBase);
  return {from, from + static_cast<std::ptrdiff_t>(n)};
}

std::vector<std::uint8_t> ReadBack(JtagRig& rig, std::uint32_t address, std::size_t n) {
  std::vector<std::uint8_t> back((n | 0xFF) + 1);
  rig.service.tap.StartJtag(rig.log);
  const auto got = rig.service.memory.ReadMemory(back, address, n);
  rig.service.tap.EndJtag(rig.log);
  back.resize(got >= n ? n : 0);
  return back;
}

bool AllErased(const std::vector<std::uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
}

TEST(LateAcknowledge, TheTransferWorksUpToTheWaitsBoundAndFailsPastIt) {
  // The target's acknowledge usually comes with the second data bit. The PC samples the eight
  // data bits and then waits up to 64 clocks for 0, 1, 0: the acknowledge's 1 may come 69 clocks
  // late at the most.
  const std::pair<int, bool> cases[] = {{0, true}, {6, true}, {7, true}, {20, true}, {69, true}, {70, false}, {200, false}};
  for (auto [late, works] : cases) {
    SCOPED_TRACE(late);
    JtagRig rig;
    rig.target.faults.late_acknowledge = late;
    const std::uint32_t at = 0x40060000;
    const auto data = Pattern(13, static_cast<std::uint8_t>(late));
    EXPECT_EQ(rig.service.memory.WriteRam(data.data(), at, data.size()), works ? data.size() : 0u);
    if (works) {
      EXPECT_EQ(Ram(rig, at, data.size()), data);
      EXPECT_EQ(ReadBack(rig, at, data.size()), data);
    } else {
      EXPECT_TRUE(ReadBack(rig, at, data.size()).empty());
    }
  }
}

TEST(StartSearch, WaitsOnWhileTheTargetAcknowledgesThatItIsPreparing) {
  // Whatever the preparation takes, the target acknowledges every 32 clocks, and each of those
  // starts the PC's 64-clock search again.
  for (int preparation : {0, 96, 2000}) {
    SCOPED_TRACE(preparation);
    JtagRig rig;
    rig.target.faults.read_preparation = preparation;
    const auto expected = std::vector<std::uint8_t>(rig.memories.flash2.begin(), rig.memories.flash2.begin() + 0x300);
    EXPECT_EQ(ReadBack(rig, sim::kSimFlash2Base, 0x300), expected);
    EXPECT_TRUE(rig.dialogs.shown.empty());
  }
}

TEST(Drain, ABlockReadGivenUpHalfwayIsTakenOffTheLinkBeforeTheNextRequest) {
  // The identical test's first read of the block falls silent past the start search, so the PC
  // gives it up; the target then sends the rest of it, which a drain must take off the link before
  // the next request goes out (the read's own second attempt: after the trap's clean load it had
  // gone out undrained).
  JtagRig rig;
  rig.target.faults.keeps_sending = 100;
  const auto data = Pattern(0x2000, 0x31);  // flash 2's second block, 4000-5FFF
  const auto done = rig.Program(2, 0x60004000, data).done;
  EXPECT_EQ(done, data.size());
  EXPECT_EQ(rig.target.faults.keeps_sending, 0) << "the pause came";
  EXPECT_TRUE(std::equal(data.begin(), data.end(), rig.memories.flash2.begin() + 0x4000));
  EXPECT_TRUE(rig.dialogs.shown.empty());
  EXPECT_EQ(rig.target.stats().ignored_packets, 0) << "no request went out while the target was sending";
  EXPECT_TRUE(rig.HasLine("¡ Verificación correcta !"));
}

TEST(TrapTiming, AHealthyDecoderNeedsAFewPollsAndReReads) {
  JtagRig rig;
  EXPECT_TRUE(rig.WithTrap([&] { EXPECT_TRUE(rig.service.trap.EraseChip(sim::kSimFlash2Base)); }));
  EXPECT_EQ(rig.target.stats().dcu_control_reads, 3);
  EXPECT_EQ(rig.target.stats().trap_commands, 1);
  EXPECT_GT(rig.target.stats().trap_polls, 1);
  EXPECT_TRUE(AllErased(rig.memories.flash2));
}

TEST(TrapTiming, TheDcuStartIsReReadUpToItsBound) {
  // The first read after the start and then up to 100 re-reads.
  for (auto [reads, loads] : {std::pair{1, true}, {100, true}, {102, false}}) {
    SCOPED_TRACE(reads);
    JtagRig rig;
    rig.target.faults.dcu_start_reads = reads;
    EXPECT_EQ(rig.WithTrap([] {}), loads);
    EXPECT_EQ(rig.service.trap_state.TrapLoaded, loads);
    // The load says nothing of a DCU that does not start; the operation says it did nothing.
    ASSERT_EQ(rig.dialogs.shown.size(), loads ? 0u : 1u);
    if (!loads) {
      EXPECT_TRUE(rig.dialogs.shown[0].message.Mentions(OwnText::TrapNotStarted));
    }
  }
}

struct PollBound {
  const char* name;
  bool eeprom_write;
  int polls;
  bool done;
};

class TrapPollBound : public ::testing::TestWithParam<PollBound> {};

TEST_P(TrapPollBound, ACommandIsPolledUntilDoneUpToTheBound) {
  // A flash command is read once and then up to 1000 more times, an EEPROM write up to 7500.
  const PollBound& c = GetParam();
  JtagRig rig;
  rig.target.faults.trap_polls = c.polls;
  const auto eeprom = rig.memories.eeprom;
  const auto flash2 = rig.memories.flash2;
  std::array<std::uint8_t, 16> row{};
  row.fill(0x6C);
  bool result = !c.done;
  EXPECT_TRUE(rig.WithTrap([&] {
    result = c.eeprom_write ? rig.service.trap.WriteEeprom(row.data(), 0x100, row.size(), rig.service.trap.TrapAddress())
                            : rig.service.trap.EraseChip(sim::kSimFlash2Base);
  }));
  EXPECT_EQ(result, c.done);
  EXPECT_EQ(rig.target.stats().trap_polls, c.done ? c.polls : c.eeprom_write ? 7501 : 1001);
  if (c.eeprom_write) {
    // What the decoder holds is what was reported: the row written only when it said so.
    EXPECT_EQ(std::equal(row.begin(), row.end(), rig.memories.eeprom.begin() + 0x100), c.done);
    if (!c.done) {
      EXPECT_EQ(rig.memories.eeprom, eeprom);
    }
  } else {
    EXPECT_EQ(AllErased(rig.memories.flash2), c.done);
    if (!c.done) {
      EXPECT_EQ(rig.memories.flash2, flash2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, TrapPollBound,
                         ::testing::Values(PollBound{"EraseAtPoll1001", false, 1001, true},
                                           PollBound{"EraseNeverDoneBy1001", false, 1002, false},
                                           PollBound{"EepromWriteAtPoll7501", true, 7501, true},
                                           PollBound{"EepromWriteNeverDoneBy7501", true, 7502, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrapPollNoAnswer, FlashCommandsFailAndLeaveTheChipsAsTheyWere) {
  {
    SCOPED_TRACE("chip erase");
    JtagRig rig;
    rig.target.faults.trap_poll_no_answer = true;
    const auto flash2 = rig.memories.flash2;
    EXPECT_FALSE(rig.Erase(0x60000000, EraseMethod::SingleCommand).ok());
    // The command that never finished and where it worked, not only that the erase failed.
    EXPECT_EQ(rig.dialogs.LastText(),
              "Se produjo un error borrando el chip.\nLa rutina trap no terminó la orden «borrar chip» en 60000000: "
              "sin respuesta tras 1001 consultas. Compruebe el tipo de flash en la configuración y la dirección Trap, "
              "y reinicie el decodificador antes de repetir.");
    EXPECT_TRUE(rig.HasLine("La rutina trap no terminó la orden «borrar chip» en 60000000: sin respuesta tras 1001 "
                            "consultas. Compruebe el tipo de flash en la configuración y la dirección Trap, y reinicie "
                            "el decodificador antes de repetir."));
    EXPECT_EQ(rig.memories.flash2, flash2);
    EXPECT_EQ(rig.target.stats().trap_polls, 1001);
  }
  {
    SCOPED_TRACE("programming a block");
    JtagRig rig;
    rig.target.faults.trap_poll_no_answer = true;
    const auto flash2 = rig.memories.flash2;
    const auto data = Pattern(0x2000, 0x77);
    EXPECT_EQ(rig.Program(2, 0x60004000, data).done, 0u);
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].kind, "abort-retry-ignore");
    EXPECT_EQ(rig.memories.flash2, flash2);
  }
}

struct CableSession : testing::SimulatedCableSession {
  CableSession() { session->settings.WStartBits = 64; }
  sim::JtagTargetFaults& faults() { return decoder.jtag_target().faults; }
  // The page's "Recibir" and "Enviar" of the EEPROM, with the address and length fields' values.
  JtagReceiveResult ReceiveEeprom() {
    auto request = session->jtag_transfers.ReceiveRequestFromPage(JtagSource::Eeprom, false);
    OperationContext ctx = session->Context();
    return session->jtag_transfers.Receive(*request, ctx);
  }
  JtagSendResult SendEeprom(bool backup = true) {
    auto request = session->jtag_transfers.SendRequestFromPage(JtagSource::Eeprom);
    request->backup = backup;
    OperationContext ctx = session->Context();
    return session->jtag_transfers.Send(*request, ctx);
  }
};

TEST(TrapPollNoAnswer, TheEepromOverJtagIsReportedAsItIs) {
  CableSession rig;
  rig.faults().trap_poll_no_answer = true;
  const auto eeprom = rig.decoder.MemoriesSnapshot().eeprom;

  // A write that the decoder never finished is an error, and the decoder's EEPROM is untouched.
  rig.session->eeprom_image.SetByte(0x123, static_cast<std::uint8_t>(eeprom[0x123] ^ 0xFF));
  rig.session->settings.DirecJtag = "00000000";
  rig.session->settings.LongJtag = "00800";
  // With its backup read first, the read that never finished stops it before anything is written.
  EXPECT_FALSE(rig.SendEeprom().ok());
  EXPECT_EQ(rig.host.dialogs.LastText(),
            "No se ha podido leer la EEPROM actual del decodificador para guardar una copia: Se ha producido un error "
            "en la dirección :  000 No se ha escrito nada.");
  EXPECT_EQ(rig.decoder.MemoriesSnapshot().eeprom, eeprom);
  EXPECT_FALSE(rig.SendEeprom(false).ok());
  EXPECT_EQ(rig.host.dialogs.LastText().rfind("¡ Se produjo un error escribiendo en la eeprom !\nLa rutina trap no "
                                              "terminó la orden «escribir eeprom» en 000: sin respuesta tras 7501 "
                                              "consultas.", 0),
            0u)
      << rig.host.dialogs.LastText();
  EXPECT_EQ(rig.decoder.MemoriesSnapshot().eeprom, eeprom);

  // A read that never finished brings nothing into the grid.
  rig.session->eeprom_image.ClearEepromGrid();
  ChooseJtagSource(rig.session->settings, JtagSource::Eeprom);
  EXPECT_FALSE(rig.ReceiveEeprom().ok());
  EXPECT_EQ(rig.host.dialogs.LastText().rfind("Se ha producido un error en la dirección :  00000000\nLa rutina trap "
                                              "no terminó la orden «leer eeprom» en 000: sin respuesta tras 1001 "
                                              "consultas.", 0),
            0u)
      << rig.host.dialogs.LastText();
  MessageCatalogue english;
  english.SetLocale("en");
  const std::string in_english = Render(rig.host.dialogs.shown.back().message, english);
  EXPECT_NE(in_english.find("The trap routine did not finish the command \"read EEPROM\" at 000: no answer after 1001 "
                            "polls."),
            std::string::npos)
      << in_english;
  const auto grid = rig.session->eeprom_image.EepromBytes();
  EXPECT_TRUE(std::all_of(grid.begin(), grid.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

// A firmware sent into flash block by block, with an erase and a verify between the writes: the
// time left is taken over the whole send and is not 0 at any point before the end (it used to
// be each block's own, 0 from the first fifth on).
TEST(JtagSendProgress, TimeLeftStaysAboveZeroUntilTheEnd) {
  CableSession rig;
  std::vector<std::uint8_t> firmware(0x20000);
  for (std::size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
  struct Point {
    std::int64_t progress;
    std::optional<std::int64_t> seconds_left;
  };
  std::vector<Point> points;
  JtagDisplay& display = rig.session->jtag.display;
  display.changed.Connect([&] {
    if (!display.task.empty()) points.push_back({display.progress, display.seconds_left});
  });
  JtagSendRequest send;
  send.source = JtagSource::File;
  send.address = 0x60000000;
  send.data = firmware;
  OperationContext ctx = rig.session->Context();
  EXPECT_TRUE(rig.session->jtag_transfers.Send(send, ctx).ok());
  std::vector<std::int64_t> shown;
  for (const Point& p : points) {
    if (p.progress >= static_cast<std::int64_t>(firmware.size()) || !p.seconds_left) continue;
    shown.push_back(*p.seconds_left);
    EXPECT_GT(*p.seconds_left, 0) << "at " << p.progress;
  }
  ASSERT_GT(shown.size(), 10u) << "the time left was shown all along";
  // Taken over the send, it falls as the end nears; a block's own would say the same all along.
  EXPECT_GT(shown.front(), shown.back());
}

TEST(EepromOverJtag, EveryByteOfAWholeImageArrivesAndComesBack) {
  CableSession rig;
  std::array<std::uint8_t, 2048> image{};
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13 + (i >> 7));
  for (std::size_t i = 0; i < image.size(); ++i) rig.session->eeprom_image.SetByte(static_cast<int>(i), image[i]);
  rig.session->settings.DirecJtag = "00000000";
  rig.session->settings.LongJtag = "00800";
  EXPECT_TRUE(rig.SendEeprom().ok()) << rig.host.dialogs.LastText();
  EXPECT_EQ(rig.decoder.MemoriesSnapshot().eeprom, image);

  rig.session->eeprom_image.ClearEepromGrid();
  ChooseJtagSource(rig.session->settings, JtagSource::Eeprom);
  EXPECT_TRUE(rig.ReceiveEeprom().ok());
  EXPECT_EQ(rig.session->eeprom_image.EepromBytes(), image);
}

TEST(ChainOfTwo, TheCodeReadsShiftedAndABypassScanCountsTwoDevices) {
  for (bool two : {false, true}) {
    SCOPED_TRACE(two);
    JtagRig rig;
    rig.target.faults.chain_two = two;
    // The other device sits nearer TDO with its bypass bit, so the code arrives one bit late.
    EXPECT_EQ(rig.Identify().idcode, two ? 0x2D4CD041u << 1 : 0x2D4CD041u);
    EXPECT_EQ(rig.HasLine(rig.catalogue.Text(Key::UnknownCpuCode)), two);

    TapDriver& tap = rig.service.tap;
    tap.SetDcuReset(true);
    tap.TapReset();
    // All ones into every instruction register: each captured ...01 comes out first.
    EXPECT_EQ(tap.ShiftIR(9, 0x1FF), two ? 0b000010001u : 0b111100001u);
    for (bool tms : {true, false, false}) tap.JtagClock(tms, false, false);
    int delay = -1;
    for (int k = 0; k < 16 && delay < 0; ++k)
      if (tap.JtagClock(false, k == 0, true)) delay = k;
    EXPECT_EQ(delay, two ? 2 : 1) << "one bypass bit per device";
    tap.SetDcuReset(false);

    // The debug link works through the chain all the same.
    const auto data = Pattern(40, 0x5C);
    EXPECT_EQ(rig.service.memory.WriteRam(data.data(), 0x40070000, data.size()), data.size());
    EXPECT_EQ(ReadBack(rig, 0x40070000, data.size()), data);
  }
}

TEST(UnstableTdo, RepeatedIdentificationsDisagreeTheSameWayOnEveryRun) {
  JtagRig first;
  first.target.faults.tdo_unstable = true;
  const auto a = first.Identify();
  const auto b = first.Identify();
  ASSERT_TRUE(a.read && b.read);
  EXPECT_NE(a.idcode, b.idcode);
  EXPECT_TRUE(a.idcode != 0x2D4CD041u || b.idcode != 0x2D4CD041u);

  JtagRig again;
  again.target.faults.tdo_unstable = true;
  EXPECT_EQ(again.Identify().idcode, a.idcode);
}

}  // namespace
}  // namespace tevarro
