// SPDX-License-Identifier: GPL-3.0-or-later
// Flash programming and chip erase through the trap, end to end against the simulated target.
#include <gtest/gtest.h>

#include "jtag_rig.h"
#include "shell/configuration.h"

namespace tevarro {
namespace {

using testing::JtagRig;

int CountLines(const LogView& log, const std::string& text) {
  const auto lines = log.Lines();
  return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

std::vector<std::uint8_t> Flash(const JtagRig& rig, int chip, std::size_t from, std::size_t n) {
  const auto& f = chip == 1 ? rig.memories.flash1 : rig.memories.flash2;
  return {f.begin() + static_cast<std::ptrdiff_t>(from), f.begin() + static_cast<std::ptrdiff_t>(from + n)};
}

constexpr std::size_t kFirmwareSize = 0x140000;

TEST(FlashProgramming, AFirmwareIsProgrammedAndVerifiedThenResentWithoutErasing) {
  JtagRig rig;
  auto firmware = Flash(rig, 1, 0, kFirmwareSize);
  // A new version: three blocks differ (one of them in part), the rest is as on the chip.
  for (std::size_t at : {std::size_t{0x20}, std::size_t{0x50000}, std::size_t{0x13FFFF}}) firmware[at] ^= 0x5A;

  const auto done = rig.service.flash.ProgramFlashRange(1, 0x7FE00000, firmware.data(), firmware.size(), FlashVariant::File);

  EXPECT_EQ(done, firmware.size());
  EXPECT_EQ(Flash(rig, 1, 0, kFirmwareSize), firmware);
  EXPECT_EQ(CountLines(rig.log, "¡ Verificación correcta !"), 3);
  EXPECT_EQ(CountLines(rig.log, rig.catalogue.Text(Key::FlashBlockUnchanged)), 17);  // 20 blocks, 3 programmed
  EXPECT_TRUE(rig.dialogs.shown.empty());
  EXPECT_EQ(rig.target.stats().trap_loads, 1);

  // Sent again unchanged: every block is compared and skipped, nothing is erased.
  rig.log.Clear();
  const int commands = rig.target.stats().trap_commands;
  EXPECT_EQ(rig.service.flash.ProgramFlashRange(1, 0x7FE00000, firmware.data(), firmware.size(), FlashVariant::File),
            firmware.size());
  EXPECT_EQ(CountLines(rig.log, rig.catalogue.Text(Key::FlashBlockUnchanged)), 20);
  EXPECT_EQ(rig.target.stats().trap_commands, commands);
}

TEST(FlashProgramming, ARangeInsideBlocksKeepsTheRestOfThoseBlocks) {
  JtagRig rig;
  // Flash 2's blocks: 0-3FFF, 4000-5FFF, 6000-7FFF, 8000-FFFF, ... The range runs from inside the
  // second to inside the fourth.
  const std::size_t from = 0x5000;
  const std::size_t to = 0x9234;
  const auto before = Flash(rig, 2, 0, 0x10000);
  std::vector<std::uint8_t> data(to - from);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);

  const auto done = rig.service.flash.ProgramFlashRange(2, static_cast<std::uint32_t>(0x60000000 + from), data.data(),
                                                        data.size(), FlashVariant::File);

  EXPECT_EQ(done, data.size());
  auto expected = before;
  std::copy(data.begin(), data.end(), expected.begin() + static_cast<std::ptrdiff_t>(from));
  EXPECT_EQ(Flash(rig, 2, 0, 0x10000), expected);
  EXPECT_EQ(CountLines(rig.log, "¡ Verificación correcta !"), 3);
}

TEST(FlashProgramming, AnAddressOutsideTheChipIsRefused) {
  JtagRig rig;
  const std::uint8_t byte = 0;
  EXPECT_EQ(rig.service.flash.ProgramFlashRange(2, 0x60080000, &byte, 1, FlashVariant::File), 0u);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text, rig.catalogue.Text(Key::OutsideFlashChip));
  EXPECT_EQ(rig.log.Lines().back(), "Reset DCU desactivado");
}

TEST(FlashProgramming, ARangeRunningIntoBlocksAChipFileLeftUndefinedStopsThere) {
  // NumBlocks larger than the block keys the file gives: the offsets fall back to 0 after
  // block 1, so "block 2" would end before it starts.
  JtagRig rig;
  FlashDefinition& f = rig.settings.flash2;
  f.NumBlocks = 4;
  f.block_offsets.fill(0);
  f.block_offsets[1] = 0x4000;
  f.block_offsets[2] = 0x6000;
  std::vector<std::uint8_t> data(0x6010);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);

  const auto done = rig.service.flash.ProgramFlashRange(2, 0x60000000, data.data(), data.size(), FlashVariant::File);

  // The two defined blocks are programmed; the rest is refused as outside the chip.
  EXPECT_EQ(done, 0x6000u);
  EXPECT_EQ(Flash(rig, 2, 0, 0x6000), std::vector<std::uint8_t>(data.begin(), data.begin() + 0x6000));
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text, rig.catalogue.Text(Key::OutsideFlashChip));
  EXPECT_EQ(rig.log.Lines().back(), "Reset DCU desactivado");
}

std::vector<std::uint8_t> NewTable(std::size_t n) {
  std::vector<std::uint8_t> data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
  return data;
}

TEST(FlashProgramming, AFailingBlockIsPutToTheUser) {
  const std::string transfer_error = "Error en el envio por Jtag.\nComprueba que el Interfaz Jtag esté bien construido\n"
                                     "y que las direcciones Trap y destino son las correctas.";
  const auto data = NewTable(0x10000);  // flash 2's first four blocks

  {
    SCOPED_TRACE("a failing erase, then Retry");
    JtagRig rig;
    rig.target.faults.failing_erases = 1;
    rig.dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Retry};
    EXPECT_EQ(rig.service.flash.ProgramFlashRange(2, 0x60000000, data.data(), data.size(), FlashVariant::Table),
              data.size());
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, transfer_error);
    EXPECT_EQ(Flash(rig, 2, 0, data.size()), data);
    EXPECT_EQ(CountLines(rig.log, "Verificación correcta !"), 4);
  }
  {
    SCOPED_TRACE("a failed verification, then Retry programs the same block again");
    JtagRig rig;
    rig.settings.ForzarJtag = true;         // no identical test: the first read is the verification
    rig.target.faults.bit_flips_on_read = 1;
    rig.dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Retry};
    EXPECT_EQ(rig.service.flash.ProgramFlashRange(2, 0x60000000, data.data(), data.size(), FlashVariant::File),
              data.size());
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, "Error en la verificación.");
    EXPECT_EQ(Flash(rig, 2, 0, data.size()), data);
  }
  {
    SCOPED_TRACE("Abort ends the range at the failing block");
    JtagRig rig;
    rig.target.faults.failing_erases = 100;
    EXPECT_EQ(rig.service.flash.ProgramFlashRange(2, 0x60000000, data.data(), data.size(), FlashVariant::File), 0u);
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.log.Lines().back(), "Reset DCU desactivado");
  }
  {
    SCOPED_TRACE("Ignore on every block counts them all as done");
    JtagRig rig;
    rig.target.faults.failing_erases = 100;
    rig.dialogs.abort_retry_ignore_answers.assign(4, AbortRetryIgnore::Ignore);
    EXPECT_EQ(rig.service.flash.ProgramFlashRange(2, 0x60000000, data.data(), data.size(), FlashVariant::File),
              data.size());
    EXPECT_EQ(rig.dialogs.shown.size(), 4u);
  }
}

// A chip of 300 small blocks, from a chip file: programming and erasing go over all of them.
struct FineChipRig : JtagRig {
  FineChipRig() {
    testing::TempDir& dir = data_dir;
    std::filesystem::copy_file(testing::SourceDir() / "tests/jtag/fixtures/FINE300.ini", dir.path() / "FINE300.ini");
    settings.flash_chips = {"FINE300"};
    settings.flash2.type = 0;
    Configuration configuration(settings, catalogue, dir.str());
    configuration.LoadFlashDefinition(2);
    sim::ChipLayout layout(settings.flash2.block_offsets.begin(),
                           settings.flash2.block_offsets.begin() + settings.flash2.NumBlocks + 1);
    target.flash2().SetLayout(layout);
  }
  testing::TempDir data_dir;
};

TEST(FlashProgramming, AChipOfMoreThan255BlocksIsProgrammedAndErasedOverAllOfThem) {
  FineChipRig rig;
  ASSERT_EQ(rig.settings.flash2.NumBlocks, 300);
  EXPECT_EQ(rig.settings.flash2.block_offsets[300], 300u * 0x200);
  const auto data = NewTable(300 * 0x200);
  rig.settings.VerificarJtag = false;
  EXPECT_EQ(rig.service.flash.ProgramFlashRange(2, 0x60000000, data.data(), data.size(), FlashVariant::File),
            data.size());
  EXPECT_EQ(Flash(rig, 2, 0, data.size()), data);

  rig.settings.DirecJtag = "60000000";
  const int commands = rig.target.stats().trap_commands;
  EXPECT_TRUE(rig.service.EraseChipButton(EraseMethod::ByBlocks));
  EXPECT_EQ(rig.target.stats().trap_commands - commands, 300);
  EXPECT_TRUE(std::all_of(rig.memories.flash2.begin(), rig.memories.flash2.end(), [](auto b) { return b == 0xFF; }));
}

TEST(EraseChip, TheWarningComesFirstAndCancelTouchesNothing) {
  JtagRig rig;
  rig.settings.DirecJtag = "60000000";
  rig.dialogs.warning_answer = false;
  const auto before = rig.memories.flash2;
  EXPECT_FALSE(rig.service.EraseChipButton(EraseMethod::SingleCommand));
  EXPECT_EQ(rig.dialogs.beeps, 1);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text,
            "¡ A T E N C I Ó N !\n\n¡ Borrar todo un integrado puede destruir el decodificador !\n\n"
            "Tevarro NO NECESITA BORRAR TODO EL INTEGRADO antes de enviar el firmware\n"
            "Si no estás absolutamente seguro de lo que haces, pulsa CANCEL.");
  EXPECT_TRUE(rig.log.Lines().empty());
  EXPECT_EQ(rig.target.stats().clocks, 0u);
  EXPECT_EQ(rig.memories.flash2, before);
}

TEST(EraseChip, BothMethodsEraseTheChipAtTheAddress) {
  for (EraseMethod method : {EraseMethod::SingleCommand, EraseMethod::ByBlocks}) {
    JtagRig rig;
    rig.settings.DirecJtag = "60000000";
    const auto flash1 = rig.memories.flash1;
    EXPECT_TRUE(rig.service.EraseChipButton(method));
    EXPECT_TRUE(std::all_of(rig.memories.flash2.begin(), rig.memories.flash2.end(), [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(rig.memories.flash1, flash1);
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);  // the warning only
    EXPECT_EQ(rig.log.Lines().front(), "Abriendo LPT1");
    EXPECT_EQ(rig.log.Lines().back(), "Cerrando LPT1");
    EXPECT_EQ(CountLines(rig.log, "Borrando chip : 60000000"), method == EraseMethod::SingleCommand ? 1 : 0);
    EXPECT_EQ(CountLines(rig.log, "Borrando bloque : 60070000"), method == EraseMethod::ByBlocks ? 1 : 0);
    EXPECT_TRUE(rig.tabs.Enabled());
  }
}

TEST(EraseChip, FailuresAreReportedAndTheOtherBlocksStillErased) {
  JtagRig rig;
  rig.settings.DirecJtag = "60000000";
  rig.target.faults.failing_erases = 1;
  EXPECT_FALSE(rig.service.EraseChipButton(EraseMethod::ByBlocks));
  ASSERT_EQ(rig.dialogs.shown.size(), 2u);
  EXPECT_EQ(rig.dialogs.shown[1].text, "Se produjo un error borrando el bloque :60000000");
  EXPECT_TRUE(rig.HasLine("Se produjo un error borrando el bloque :60000000"));
  EXPECT_TRUE(std::all_of(rig.memories.flash2.begin() + 0x4000, rig.memories.flash2.end(), [](auto b) { return b == 0xFF; }));

  JtagRig single;
  single.settings.DirecJtag = "60000000";
  single.target.faults.trap_never_completes = true;
  EXPECT_FALSE(single.service.EraseChipButton(EraseMethod::SingleCommand));
  EXPECT_EQ(single.dialogs.LastText(), "Se produjo un error borrando el chip.");
  EXPECT_TRUE(single.tabs.Enabled());
}

TEST(EraseChip, AnAddressThatIsNoChipStartErasesNothing) {
  JtagRig rig;
  rig.settings.DirecJtag = "60004000";
  EXPECT_FALSE(rig.service.EraseChipButton(EraseMethod::SingleCommand));
  EXPECT_EQ(rig.dialogs.shown.size(), 2u);
  EXPECT_EQ(rig.dialogs.LastText().rfind(rig.catalogue.Text(Key::BadStartAddress), 0), 0u);
  EXPECT_EQ(rig.target.stats().clocks, 0u);
  EXPECT_EQ(rig.log.Lines(), (std::vector<std::string>{"Abriendo LPT1", "Cerrando LPT1"}));
}

}  // namespace
}  // namespace tevarro
