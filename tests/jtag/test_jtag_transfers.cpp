// SPDX-License-Identifier: GPL-3.0-or-later
// "Recibir" and "Enviar" for every source, end to end: a session on the simulated decoder's cable
// with the shipped chip and model files.
#include <gtest/gtest.h>

#include <filesystem>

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

// Works as the page does: the address and length go through the settings fields and file names
// come from queued dialog answers. The signal handler captures this, so the rig must stay where it
// was built.
struct SessionRig : testing::SimulatedCableSession {
  SessionRig() {
    session->settings.WStartBits = 64;  // quick failures; above the target's 32-clock keep-alives
    session->jtag_transfers.show_page.Connect([this](JtagConsumer c) { shown.push_back(c); });
  }
  JtagTransferResult Receive(JtagSource source, const char* address = nullptr, const char* length = nullptr) {
    // The choice comes first because it writes the presets; the explicit values then replace them.
    // In the other order a test's own address would be lost. A null argument keeps the preset.
    ChooseJtagSource(session->settings, source);
    if (address) session->settings.DirecJtag = address;
    if (length) session->settings.LongJtag = length;
    return session->jtag_transfers.Receive(source);
  }
  // Does not choose a source in the settings, so the fields keep what an earlier receive or the
  // test left there, the length included.
  JtagTransferResult Send(JtagSource source, const char* address = nullptr) {
    if (address) session->settings.DirecJtag = address;
    return session->jtag_transfers.Send(source);
  }
  sim::DecoderMemories Memories() { return decoder.MemoriesSnapshot(); }
  std::string LastDialog() const { return host.dialogs.LastText(); }

  // The pages asked for, in order, which lets a test check the sequence and not just the last one.
  std::vector<JtagConsumer> shown;
};

TEST(JtagReceive, RamTableRoundsTheCountAndShowsTheTable) {
  SessionRig rig;
  auto r = rig.Receive(JtagSource::RamTable, nullptr, "7601");
  EXPECT_TRUE(r.done);
  const MemoryImage& image = rig.session->tuning_tables.image;
  // The count is rounded up to a multiple of 0x100: 0x7601 becomes 0x7700 bytes. The length field
  // holds the last offset, one less than the size of the buffer.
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
  EXPECT_TRUE(rig.Receive(JtagSource::FlashTable).done);
  EXPECT_FALSE(rig.session->tuning_tables.image.RamTableMode);
  EXPECT_EQ(rig.session->tuning_tables.Channel(11).fields[kName], "Telecine Estreno");

  EXPECT_TRUE(rig.Receive(JtagSource::Frame).done);
  EXPECT_TRUE(rig.session->capture.HasPicture());

  // Emptied first, so that a match with the decoder can only come from this read.
  rig.session->eeprom_image.ClearEepromGrid();
  EXPECT_TRUE(rig.Receive(JtagSource::Eeprom).done);
  EXPECT_EQ(rig.session->eeprom_image.EepromBytes(), rig.Memories().eeprom);
  EXPECT_EQ(rig.shown, (std::vector<JtagConsumer>{JtagConsumer::Tuning, JtagConsumer::Picture, JtagConsumer::Eeprom}));
  EXPECT_EQ(rig.LastDialog(), "¡ Eeprom leída con éxito !");
}

// The window reaches exactly to the end: 0x7F0 + 0x10 = 0x800. The grid is cleared to FF
// beforehand, so a byte written below the window would stand out.
TEST(JtagReceive, TheEepromWindowAt7F0TakesOnlyItsSixteenBytes) {
  SessionRig rig;
  rig.session->eeprom_image.ClearEepromGrid();
  EXPECT_TRUE(rig.Receive(JtagSource::Eeprom, "000007F0", "10").done);
  const auto grid = rig.session->eeprom_image.EepromBytes();
  const auto eeprom = rig.Memories().eeprom;
  EXPECT_TRUE(std::equal(grid.begin() + 0x7F0, grid.end(), eeprom.begin() + 0x7F0));
  EXPECT_TRUE(std::all_of(grid.begin(), grid.begin() + 0x7F0, [](std::uint8_t b) { return b == 0xFF; }));
}

TEST(JtagReceive, ArchivoSavesExactlyTheLength) {
  SessionRig rig;
  const auto path = rig.host.dir.path() / "part.bin";
  // The answer has to be queued before the receive, which asks for the file name while it runs.
  rig.host.dialogs.next_save = FileChoice{path.string(), 1};
  // 0x123 is a multiple of neither 4 nor 0x100, so any rounding done for the transfer must be
  // trimmed again before saving.
  EXPECT_TRUE(rig.Receive(JtagSource::File, "7FE00010", "123").done);
  const std::string saved = testing::ReadFileBytes(path);
  ASSERT_EQ(saved.size(), 0x123u);
  const auto flash1 = rig.Memories().flash1;
  // Flash 1 starts at 0x7FE00000, hence offset 0x10. The cast makes both sides char: compared with
  // unsigned bytes, a signed char of 0x80 or more would never match.
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), reinterpret_cast<const char*>(flash1.data() + 0x10)));
}

TEST(JtagReceive, ChecksAndFailuresLeaveEverythingAsItWas) {
  SessionRig rig;
  // A good list is loaded first, so the failures below have something they could damage.
  ASSERT_TRUE(rig.Receive(JtagSource::FlashTable).done);
  const auto channel = rig.session->tuning_tables.Channel(1).fields;

  // Outside the RAM range: refused before the link is touched.
  const auto clocks = rig.decoder.jtag_target().stats().clocks;
  EXPECT_FALSE(rig.Receive(JtagSource::RamTable, "30000000").done);
  EXPECT_EQ(rig.LastDialog(), "¡ Dirección o longitud incorrecta !");
  // An unchanged clock count shows that the refusal came before a single bit was shifted.
  EXPECT_EQ(rig.decoder.jtag_target().stats().clocks, clocks);

  // A dead link: nothing arrives; the first address not read is reported.
  rig.decoder.jtag_target().faults.tdo_stuck_low = true;
  EXPECT_FALSE(rig.Receive(JtagSource::RamTable).done);
  EXPECT_EQ(rig.LastDialog(), "Se ha producido un error en la dirección :  401289A0");
  EXPECT_EQ(rig.session->jtag_transfers.ErrorCount(), 1);
  // Still false from the flash table read: a failed RAM table receive must not switch the mode of
  // the list already loaded.
  EXPECT_FALSE(rig.session->tuning_tables.image.RamTableMode);
  EXPECT_EQ(rig.session->tuning_tables.Channel(1).fields, channel);
  EXPECT_TRUE(rig.session->work_tabs.Enabled());
}

TEST(JtagSend, AFileOutsideBothChipsGoesStraightToRam) {
  SessionRig rig;
  const auto path = rig.host.dir.path() / "ram.bin";
  // Seven bytes, so the last word is only partly filled. The explicit length fixes the size.
  testing::WriteFileBytes(path, std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
  rig.host.dialogs.next_open = FileChoice{path.string(), 1};
  EXPECT_TRUE(rig.Send(JtagSource::File, "40100000").done);
  const auto ram = rig.Memories().ram;
  EXPECT_EQ(std::string(ram.begin() + 0x100000, ram.begin() + 0x100007), std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
  // RAM starts at 0x40000000, so the address lies at offset 0x100000 there and in neither chip.
  // Such a write goes over the link directly, without loading the trap.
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
  EXPECT_TRUE(rig.Send(JtagSource::File, "7FE00000").done) << rig.LastDialog();
  LogView scratch;
  // The block is placed in the local copy only after the send, and the file was written without
  // it. The chip can match this image only if the send added the same block itself.
  ASSERT_TRUE(PlaceFirmwareChecksumBlock(firmware, scratch));
  const auto flash1 = rig.Memories().flash1;
  EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), flash1.begin()));
}

TEST(JtagSend, EepromBytesReachTheDecoder) {
  SessionRig rig;
  rig.session->eeprom_image.SetByte(0x123, 0x5A);
  // Address 0 and length 0x800 cover the whole EEPROM. They are set by hand because Send applies
  // no presets.
  rig.session->settings.DirecJtag = "00000000";
  rig.session->settings.LongJtag = "00800";
  EXPECT_TRUE(rig.Send(JtagSource::Eeprom).done);
  EXPECT_EQ(rig.Memories().eeprom[0x123], 0x5A);
  EXPECT_EQ(rig.LastDialog(), "¡ Eeprom escrita con éxito !");
}

TEST(JtagSend, TablesNeedTheirKindLoaded) {
  SessionRig rig;
  EXPECT_FALSE(rig.Send(JtagSource::FlashTable).done);
  EXPECT_EQ(rig.LastDialog(), "¡ No hay ninguna lista de canales cargada !");
  EXPECT_FALSE(rig.Send(JtagSource::RamTable).done);
  EXPECT_FALSE(rig.Send(JtagSource::Frame).done);
  // Three sends were refused but only two dialogs were shown, so one of the refusals is silent.
  EXPECT_EQ(rig.host.dialogs.shown.size(), 2u);
}

// Reads the flash table, moves channel 1 to place 5, sends it back and reads again. The second
// read matters: it replaces the session's own copy, so the checks that follow see what the decoder
// really stores.
TEST(JtagRoundTrip, AChannelMovedInTheFlashTableComesBackMovedAndNothingElseChanges) {
  SessionRig rig;
  const auto before = rig.Memories().flash2;
  ASSERT_TRUE(rig.Receive(JtagSource::FlashTable).done);
  const std::string first = rig.session->tuning_tables.Channel(1).fields[kName];
  std::string destination = "5";
  rig.session->tuning_tab.Move(TableKind::Channels, 1, 1, destination);
  ASSERT_EQ(rig.session->tuning_tables.Channel(5).fields[kName], first);
  EXPECT_TRUE(rig.Send(JtagSource::FlashTable, "60000000").done);

  ASSERT_TRUE(rig.Receive(JtagSource::FlashTable).done);
  EXPECT_EQ(rig.session->tuning_tables.Channel(5).fields[kName], first);
  // The channels behind the moved one close up, so the former second channel is now first.
  EXPECT_EQ(rig.session->tuning_tables.Channel(1).fields[kName], "Canal Dos");
  // Outside the two tables every byte is as it was.
  const auto after = rig.Memories().flash2;
  // Equal sizes keep the index valid in both copies in the loop below.
  ASSERT_EQ(after.size(), before.size());
  // Half-open ranges, end excluded. The channel table spans 68 + 2002 * 30 = 60128 bytes and the
  // transponder table 68 + 199 * 12 = 2456. Only these may change; a flash write that failed to
  // restore the rest of an erased block would be caught outside them.
  const std::size_t tcs = sim::kDemoChannelTableAt, tcs_end = tcs + 68 + 2002 * 30;
  const std::size_t tpt = sim::kDemoTransponderTableAt, tpt_end = tpt + 68 + 199 * 12;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if ((i >= tcs && i < tcs_end) || (i >= tpt && i < tpt_end)) continue;
    // Stops at the first difference, since one misplaced block could otherwise report thousands of
    // bytes.
    ASSERT_EQ(after[i], before[i]) << "offset " << std::hex << i;
  }
}

}  // namespace
}  // namespace tevarro
