// SPDX-License-Identifier: GPL-3.0-or-later
// "Recibir" and "Enviar" for every source, end to end: a session on the simulated decoder's cable
// with the shipped chip and model files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "jtag/crc32.h"
#include "jtag/firmware_checksum.h"
#include "session/session.h"
#include "sim/demo_tables.h"
#include "sim/simulated_decoder.h"
#include "sim/simulated_trap.h"
#include "support/fake_host.h"
#include "support/simulated_cable_session.h"

namespace tevarro {
namespace {

struct SessionRig : testing::SimulatedCableSession {
  SessionRig() {
    session->settings.WStartBits = 64;  // quick failures; above the target's 32-clock keep-alives
    session->jtag_transfers.show_page.Connect([this](JtagConsumer c) { shown.push_back(c); });
  }
  // "Recibir" and "Enviar" as the page runs them: the request from its fields, then the operation.
  JtagReceiveResult Receive(JtagSource source, const char* address = nullptr, const char* length = nullptr,
                            bool read_twice = false) {
    ChooseJtagSource(session->settings, source);
    if (address) session->settings.DirecJtag = address;
    if (length) session->settings.LongJtag = length;
    auto request = session->jtag_transfers.ReceiveRequestFromPage(source, read_twice);
    if (!request) return {};
    OperationContext ctx = session->Context();
    return session->jtag_transfers.Receive(*request, ctx);
  }
  JtagSendResult Send(JtagSource source, const char* address = nullptr) {
    if (address) session->settings.DirecJtag = address;
    auto request = session->jtag_transfers.SendRequestFromPage(source);
    if (!request) return {};
    OperationContext ctx = session->Context();
    return session->jtag_transfers.Send(*request, ctx);
  }
  sim::DecoderMemories Memories() { return decoder.MemoriesSnapshot(); }
  std::string LastDialog() const { return host.dialogs.LastText(); }
  bool HasLogLine(const std::string& line) const {
    const auto lines = session->jtag_log.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::vector<JtagConsumer> shown;
};

TEST(JtagReceive, RamTableRoundsTheCountAndShowsTheTable) {
  SessionRig rig;
  auto r = rig.Receive(JtagSource::RamTable, nullptr, "7601");
  EXPECT_TRUE(r.ok());
  const MemoryImage& image = rig.session->tuning_tables.image;
  EXPECT_EQ(image.length, 0x76FFu);
  EXPECT_EQ(image.buffer.size(), 0x7700u);
  EXPECT_TRUE(image.TableImageLoaded);
  EXPECT_TRUE(image.RamTableMode);
  EXPECT_EQ(rig.session->tuning_tables.Channel(1).fields[kName], "Canal Uno");
  EXPECT_EQ(rig.shown, std::vector<JtagConsumer>{JtagConsumer::Tuning});
  EXPECT_EQ(rig.LastDialog(), "¡ Firmware leído con éxito !");
  EXPECT_TRUE(rig.session->work_tabs.Enabled());
  EXPECT_EQ(rig.session->jtag_log.Lines().back(), "Cerrando LPT1");
}

TEST(JtagReceive, FlashTableFrameAndEepromReachTheirPages) {
  SessionRig rig;
  EXPECT_TRUE(rig.Receive(JtagSource::FlashTable).ok());
  EXPECT_FALSE(rig.session->tuning_tables.image.RamTableMode);
  EXPECT_EQ(rig.session->tuning_tables.Channel(11).fields[kName], "Telecine Estreno");

  EXPECT_TRUE(rig.Receive(JtagSource::Frame).ok());
  EXPECT_TRUE(rig.session->capture.HasPicture());

  rig.session->eeprom_image.ClearEepromGrid();
  EXPECT_TRUE(rig.Receive(JtagSource::Eeprom).ok());
  EXPECT_EQ(rig.session->eeprom_image.EepromBytes(), rig.Memories().eeprom);
  EXPECT_EQ(rig.shown, (std::vector<JtagConsumer>{JtagConsumer::Tuning, JtagConsumer::Picture, JtagConsumer::Eeprom}));
  EXPECT_EQ(rig.LastDialog(), "¡ Eeprom leída con éxito !");
}

TEST(JtagReceive, TheEepromWindowAt7F0TakesOnlyItsSixteenBytes) {
  SessionRig rig;
  rig.session->eeprom_image.ClearEepromGrid();
  EXPECT_TRUE(rig.Receive(JtagSource::Eeprom, "000007F0", "10").ok());
  const auto grid = rig.session->eeprom_image.EepromBytes();
  const auto eeprom = rig.Memories().eeprom;
  EXPECT_TRUE(std::equal(grid.begin() + 0x7F0, grid.end(), eeprom.begin() + 0x7F0));
  EXPECT_TRUE(std::all_of(grid.begin(), grid.begin() + 0x7F0, [](std::uint8_t b) { return b == 0xFF; }));
}

TEST(JtagReceive, ArchivoSavesExactlyTheLength) {
  SessionRig rig;
  const auto path = rig.host.dir.path() / "part.bin";
  rig.host.dialogs.next_save = FileChoice{path.string(), 1};
  EXPECT_TRUE(rig.Receive(JtagSource::File, "7FE00010", "123").ok());
  const std::string saved = testing::ReadFileBytes(path);
  ASSERT_EQ(saved.size(), 0x123u);
  const auto flash1 = rig.Memories().flash1;
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), reinterpret_cast<const char*>(flash1.data() + 0x10)));
}

TEST(JtagReceive, ChecksAndFailuresLeaveEverythingAsItWas) {
  SessionRig rig;
  ASSERT_TRUE(rig.Receive(JtagSource::FlashTable).ok());
  const auto channel = rig.session->tuning_tables.Channel(1).fields;

  // Outside the RAM range: refused before the link is touched.
  const auto clocks = rig.decoder.jtag_target().stats().clocks;
  EXPECT_FALSE(rig.Receive(JtagSource::RamTable, "30000000").ok());
  EXPECT_EQ(rig.LastDialog(), "¡ Dirección o longitud incorrecta !");
  EXPECT_EQ(rig.decoder.jtag_target().stats().clocks, clocks);

  // A dead link: nothing arrives; the first address not read is reported.
  rig.decoder.jtag_target().faults.tdo_stuck_low = true;
  EXPECT_FALSE(rig.Receive(JtagSource::RamTable).ok());
  EXPECT_EQ(rig.LastDialog(), "Se ha producido un error en la dirección :  401289A0");
  EXPECT_EQ(rig.session->jtag_transfers.ErrorCount(), 1);
  EXPECT_FALSE(rig.session->tuning_tables.image.RamTableMode);
  EXPECT_EQ(rig.session->tuning_tables.Channel(1).fields, channel);
  EXPECT_TRUE(rig.session->work_tabs.Enabled());
}

TEST(JtagSend, AFileOutsideBothChipsGoesStraightToRam) {
  SessionRig rig;
  const auto path = rig.host.dir.path() / "ram.bin";
  testing::WriteFileBytes(path, std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
  rig.host.dialogs.next_open = FileChoice{path.string(), 1};
  EXPECT_TRUE(rig.Send(JtagSource::File, "40100000").ok());
  const auto ram = rig.Memories().ram;
  EXPECT_EQ(std::string(ram.begin() + 0x100000, ram.begin() + 0x100007), std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
  EXPECT_EQ(rig.trap.loads, 0);
  EXPECT_EQ(rig.LastDialog(), "¡ Datos enviados con éxito !");
}

TEST(JtagSend, AFirmwareToFlash1GetsItsChecksumBlock) {
  SessionRig rig;
  rig.session->settings.AddFirmwareCRC = true;
  const auto chip = rig.Memories().flash1;
  std::vector<std::uint8_t> firmware(chip.begin(), chip.begin() + 0x140000);
  firmware[0x1234] ^= 0xFF;  // a new version: its checksum block changes with it
  const auto path = rig.host.dir.path() / "fw.bin";
  testing::WriteFileBytes(path, std::string(firmware.begin(), firmware.end()));
  rig.host.dialogs.next_open = FileChoice{path.string(), 1};
  EXPECT_TRUE(rig.Send(JtagSource::File, "7FE00000").ok()) << rig.LastDialog();
  LogView scratch;
  ASSERT_TRUE(PlaceFirmwareChecksumBlock(firmware, scratch));
  const auto flash1 = rig.Memories().flash1;
  EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), flash1.begin()));
}

TEST(JtagSend, EepromBytesReachTheDecoder) {
  SessionRig rig;
  rig.session->eeprom_image.SetByte(0x123, 0x5A);
  rig.session->settings.DirecJtag = "00000000";
  rig.session->settings.LongJtag = "00800";
  EXPECT_TRUE(rig.Send(JtagSource::Eeprom).ok());
  EXPECT_EQ(rig.Memories().eeprom[0x123], 0x5A);
  EXPECT_EQ(rig.LastDialog(), "¡ Eeprom escrita con éxito !");
}

TEST(JtagSend, TablesNeedTheirKindLoaded) {
  SessionRig rig;
  EXPECT_FALSE(rig.Send(JtagSource::FlashTable).ok());
  EXPECT_EQ(rig.LastDialog(), "¡ No hay ninguna lista de canales cargada !");
  EXPECT_FALSE(rig.Send(JtagSource::RamTable).ok());
  const auto nothing = rig.Send(JtagSource::Frame);  // "Imagen capturada" sends nothing
  EXPECT_EQ(nothing.total, 0u);
  EXPECT_TRUE(nothing.messages.empty());
  EXPECT_EQ(rig.host.dialogs.shown.size(), 2u);
}

TEST(JtagRoundTrip, AChannelMovedInTheFlashTableComesBackMovedAndNothingElseChanges) {
  SessionRig rig;
  const auto before = rig.Memories().flash2;
  ASSERT_TRUE(rig.Receive(JtagSource::FlashTable).ok());
  const std::string first = rig.session->tuning_tables.Channel(1).fields[kName];
  std::string destination = "5";
  rig.session->tuning_tab.Move(TableKind::Channels, 1, 1, destination);
  ASSERT_EQ(rig.session->tuning_tables.Channel(5).fields[kName], first);
  EXPECT_TRUE(rig.Send(JtagSource::FlashTable, "60000000").ok());

  ASSERT_TRUE(rig.Receive(JtagSource::FlashTable).ok());
  EXPECT_EQ(rig.session->tuning_tables.Channel(5).fields[kName], first);
  EXPECT_EQ(rig.session->tuning_tables.Channel(1).fields[kName], "Canal Dos");
  // Outside the two tables every byte is as it was.
  const auto after = rig.Memories().flash2;
  ASSERT_EQ(after.size(), before.size());
  const std::size_t tcs = sim::kDemoChannelTableAt, tcs_end = tcs + 68 + 2002 * 30;
  const std::size_t tpt = sim::kDemoTransponderTableAt, tpt_end = tpt + 68 + 199 * 12;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if ((i >= tcs && i < tcs_end) || (i >= tpt && i < tpt_end)) continue;
    ASSERT_EQ(after[i], before[i]) << "offset " << std::hex << i;
  }
}

// ---------------------------------------------------------------------------------------------
// A stop at each safe point: the operation ends there, says what it did and what it left, takes
// nothing half-received, and leaves the decoder out of reset.

struct StopCase {
  const char* name;
  std::function<void(SessionRig&)> setup;
  std::int64_t stop_at_progress;  // the stop button is pressed once the bar reaches this
  std::function<Result(SessionRig&)> run;
  std::uint64_t first_not_done;
  const char* says;
  std::function<void(SessionRig&, const sim::DecoderMemories& before)> check;
};

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 29 + (i >> 8));
  return v;
}

JtagSendResult SendFile(SessionRig& rig, const char* address, const std::vector<std::uint8_t>& bytes) {
  const auto path = rig.host.dir.path() / "send.bin";
  testing::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
  rig.host.dialogs.next_open = FileChoice{path.string(), 1};
  return rig.Send(JtagSource::File, address);
}

TEST(JtagStop, EachOperationStopsAtItsNextSafePointAndSaysWhatIsLeft) {
  const auto data = Pattern(0x10000, 0x3C);
  const StopCase cases[] = {
      {"a receive, between blocks", nullptr, 0xF00,
       [](SessionRig& r) -> Result {
         r.host.dialogs.next_save = FileChoice{(r.host.dir.path() / "part.bin").string(), 1};
         return r.Receive(JtagSource::File, "7FE00000", "10000");
       },
       0x7FE00F00, "Leído 7FE00000–7FE00EFF; 7FE00F00–7FE0FFFF sin leer.",
       [](SessionRig& r, const sim::DecoderMemories&) {
         EXPECT_FALSE(std::filesystem::exists(r.host.dir.path() / "part.bin"));  // nothing half-written
       }},
      {"a flash table receive, between blocks", [](SessionRig& r) { ASSERT_TRUE(r.Receive(JtagSource::FlashTable).ok()); },
       0xF00, [](SessionRig& r) -> Result {
         std::string destination = "5";
         r.session->tuning_tab.Move(TableKind::Channels, 1, 1, destination);
         r.shown.clear();
         return r.Receive(JtagSource::FlashTable);
       },
       0x60000F00, "Leído 60000000–60000EFF; 60000F00–6004FFFF sin leer.",
       [](SessionRig& r, const sim::DecoderMemories&) {
         // The tables and their history are as they were: nothing was taken.
         EXPECT_EQ(r.session->tuning_tables.Channel(1).fields[kName], "Canal Dos");
         EXPECT_TRUE(r.session->tuning_tab.history().CanUndo());
         EXPECT_TRUE(r.shown.empty());
       }},
      {"a flash send, between blocks, never inside one", nullptr, 1,
       [&data](SessionRig& r) -> Result { return SendFile(r, "60000000", data); }, 0x60004000,
       "Flash 60000000–60003FFF escrita; 60004000–6000FFFF sin escribir.",
       [&data](SessionRig& r, const sim::DecoderMemories& before) {
         const auto flash2 = r.Memories().flash2;
         EXPECT_TRUE(std::equal(data.begin(), data.begin() + 0x4000, flash2.begin()));
         EXPECT_TRUE(std::equal(flash2.begin() + 0x4000, flash2.end(), before.flash2.begin() + 0x4000));
         // Sent again, the job is finished: the written block is found identical and skipped.
         r.stop.Clear();
         r.host.dialogs.shown.clear();
         const auto again = SendFile(r, "60000000", data);
         EXPECT_TRUE(again.ok()) << r.LastDialog();
         EXPECT_TRUE(std::equal(data.begin(), data.end(), r.Memories().flash2.begin()));
         const auto lines = r.session->jtag_log.Lines();
         EXPECT_EQ(std::count(lines.begin(), lines.end(), "Los datos en la flash son identicos. Saltamos al siguiente bloque..."), 1);
       }},
      {"a RAM write, between blocks", nullptr, 1,
       [&data](SessionRig& r) -> Result {
         return SendFile(r, "40100000", std::vector<std::uint8_t>(data.begin(), data.begin() + 0x2000));
       },
       0x401004EC, "Memoria 40100000–401004EB escrita; 401004EC–40101FFF sin escribir.",
       [&data](SessionRig& r, const sim::DecoderMemories& before) {
         const auto ram = r.Memories().ram;
         EXPECT_TRUE(std::equal(data.begin(), data.begin() + 0x4EC, ram.begin() + 0x100000));
         EXPECT_TRUE(std::equal(ram.begin() + 0x1004EC, ram.begin() + 0x102000, before.ram.begin() + 0x1004EC));
       }},
      {"an EEPROM write, while its bytes are staged", [](SessionRig& r) {
         r.session->eeprom_image.SetByte(0x123, 0x5A);
         r.session->settings.DirecJtag = "00000000";
         r.session->settings.LongJtag = "00800";
       },
       1, [](SessionRig& r) -> Result { return r.Send(JtagSource::Eeprom); }, 0,
       "Eeprom: nada escrito; 000–7FF sin escribir.",
       [](SessionRig& r, const sim::DecoderMemories& before) { EXPECT_EQ(r.Memories().eeprom, before.eeprom); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRig rig;
    if (c.setup) c.setup(rig);
    const auto before = rig.Memories();
    JtagDisplay& display = rig.session->jtag.display;
    const int pressed = display.changed.Connect([&] {
      if (display.progress >= c.stop_at_progress) rig.stop.Request();
    });
    const Result r = c.run(rig);
    display.changed.Disconnect(pressed);
    EXPECT_EQ(r.outcome, Outcome::Cancelled);
    EXPECT_EQ(r.first_not_done, c.first_not_done);
    EXPECT_EQ(rig.LastDialog(), c.says);
    EXPECT_TRUE(rig.HasLogLine(c.says));
    // The closing steps ran: the DCU reset released on the wire, the port and the pages free.
    EXPECT_EQ(rig.decoder.parallel_port().host_lines().data & 0x08, 0);
    EXPECT_TRUE(rig.HasLogLine("Cerrando LPT1"));
    EXPECT_FALSE(rig.session->busy.Held());
    EXPECT_TRUE(rig.session->work_tabs.Enabled());
    c.check(rig, before);
  }
}

TEST(JtagStop, AnEraseByBlocksStopsBetweenBlocks) {
  SessionRig rig;
  const auto before = rig.Memories();
  int erasing = 0;
  const int counting = rig.session->jtag_log.appended.Connect([&](const LogEntry& e) {
    if (e.text.Mentions(Key::ErasingBlock) && ++erasing == 3) rig.stop.Request();
  });
  OperationContext ctx = rig.session->Context();
  const Result r = rig.session->jtag.EraseChip(ChipEraseRequest{0x60000000, EraseMethod::ByBlocks, BusyOwner::None}, ctx);
  rig.session->jtag_log.appended.Disconnect(counting);
  EXPECT_EQ(r.outcome, Outcome::Cancelled);
  EXPECT_EQ(r.done, 3u);
  EXPECT_EQ(r.first_not_done, 0x60008000u);
  EXPECT_EQ(rig.LastDialog(), "Bloques 60000000–60007FFF borrados; 60008000–6007FFFF sin borrar.");
  const auto flash2 = rig.Memories().flash2;
  EXPECT_TRUE(std::all_of(flash2.begin(), flash2.begin() + 0x8000, [](auto b) { return b == 0xFF; }));
  EXPECT_TRUE(std::equal(flash2.begin() + 0x8000, flash2.end(), before.flash2.begin() + 0x8000));
  EXPECT_EQ(rig.decoder.parallel_port().host_lines().data & 0x08, 0);
}

// ---------------------------------------------------------------------------------------------
// One busy owner.

TEST(JtagBusy, EveryOperationIsRefusedWhileAnotherHoldsTheLinksAndRunsInsideItsComposedJob) {
  SessionRig rig;
  Session& s = *rig.session;
  const auto clocks = rig.decoder.jtag_target().stats().clocks;
  {
    BusyLease terminal(s.busy, BusyOwner::Terminal);
    ASSERT_TRUE(terminal.taken());
    OperationContext ctx = s.Context();
    const std::vector<Result> refused = {
        s.jtag.IdentifyCpu({}, ctx),
        s.jtag.EraseChip(ChipEraseRequest{0x60000000, EraseMethod::SingleCommand, BusyOwner::None}, ctx),
        s.jtag_transfers.Receive(JtagReceiveRequest{JtagSource::File, 0x7FE00000, 0x100, "", false, BusyOwner::None},
                                 ctx),
        s.jtag_transfers.Send(JtagSendRequest{JtagSource::File, 0x40100000, 0, "", std::vector<std::uint8_t>(4, 1),
                                              false, BlockFailurePolicy::Ask, BusyOwner::None},
                              ctx),
    };
    for (const Result& r : refused) {
      EXPECT_EQ(r.outcome, Outcome::Failed);
      ASSERT_EQ(r.messages.size(), 1u);
      EXPECT_TRUE(r.messages[0].text.Mentions(OwnText::JtagBusy));
    }
    EXPECT_EQ(rig.decoder.jtag_target().stats().clocks, clocks);
    EXPECT_TRUE(rig.host.decisions.chip_erases.empty());
    EXPECT_TRUE(s.busy.HeldBy(BusyOwner::Terminal));
  }
  // A backup job holds the links and runs its JTAG reads inside its lease.
  BusyLease backup(s.busy, BusyOwner::Backup);
  OperationContext ctx = s.Context();
  const auto read = s.jtag_transfers.Receive(
      JtagReceiveRequest{JtagSource::File, 0x7FE00000, 0x100, "", true, BusyOwner::Backup}, ctx);
  EXPECT_TRUE(read.ok());
  const auto flash1 = rig.Memories().flash1;
  EXPECT_TRUE(std::equal(read.data.begin(), read.data.end(), flash1.begin()));
  EXPECT_EQ(read.data.size(), 0x100u);
  EXPECT_EQ(s.busy.holder(), BusyOwner::Backup);
  EXPECT_FALSE(s.work_tabs.Enabled());  // still the job's
}

TEST(JtagBusy, ThePagesAreDisabledForExactlyTheOperation) {
  SessionRig rig;
  std::vector<bool> seen;
  rig.session->work_tabs.changed.Connect([&](bool enabled) { seen.push_back(enabled); });
  ASSERT_TRUE(rig.Receive(JtagSource::Frame).ok());
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// ---------------------------------------------------------------------------------------------
// Hand-over: a received table image takes the tuning page's own path.

TEST(JtagHandOver, AReceivedTableImageStartsANewHistoryAsALoadedFileDoes) {
  SessionRig rig;
  ASSERT_TRUE(rig.Receive(JtagSource::FlashTable).ok());
  std::string destination = "5";
  rig.session->tuning_tab.Move(TableKind::Channels, 1, 1, destination);
  ASSERT_TRUE(rig.session->tuning_tab.history().CanUndo());
  int reloads = 0;
  rig.session->tuning_tab.files_changed.Connect([&] { ++reloads; });

  ASSERT_TRUE(rig.Receive(JtagSource::FlashTable).ok());

  // The old steps do not apply to the new tables: undo cannot move a channel of the new image.
  EXPECT_FALSE(rig.session->tuning_tab.history().CanUndo());
  EXPECT_FALSE(rig.session->tuning_tab.Undo());
  EXPECT_EQ(rig.session->tuning_tables.Channel(1).fields[kName], "Canal Uno");
  EXPECT_EQ(reloads, 1);
}

}  // namespace
}  // namespace tevarro
