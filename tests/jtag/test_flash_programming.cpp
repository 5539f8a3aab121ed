// SPDX-License-Identifier: GPL-3.0-or-later
// Flash programming and chip erase through the trap, end to end against the simulated target.
#include <gtest/gtest.h>

#include "jtag_rig.h"
#include "shell/configuration.h"

namespace tevarro {
namespace {

using testing::JtagRig;

// Runs whole programming and erase operations through JtagRig and then compares what the program
// reported with what the simulated flash holds. A test sets the target's faults and queues the
// dialog answers first, because Program and Erase use them while they run. Afterwards it looks at
// the result, the chip contents, the log, the dialogs and the target's counters. Those counters
// and the log build up over a rig's life, so a test with a second operation clears the log or
// takes a difference.
int CountLines(const LogView& log, const std::string& text) {
  const auto lines = log.Lines();
  return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// Takes an offset inside the chip, not a bus address, and returns a copy, so a snapshot taken
// before an operation keeps the old contents. Any chip number other than 1 means flash 2.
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

  const auto r = rig.Program(1, 0x7FE00000, firmware);

  EXPECT_EQ(r.outcome, Outcome::Done);
  EXPECT_EQ(r.done, firmware.size());
  EXPECT_EQ(Flash(rig, 1, 0, kFirmwareSize), firmware);
  EXPECT_EQ(CountLines(rig.log, "¡ Verificación correcta !"), 3);
  EXPECT_EQ(CountLines(rig.log, rig.catalogue.Text(Key::FlashBlockUnchanged)), 17);  // 20 blocks, 3 programmed
  EXPECT_TRUE(rig.dialogs.shown.empty());
  // One load of the trap serves the whole range; it is not loaded again for each block.
  EXPECT_EQ(rig.target.stats().trap_loads, 1);

  // Sent again unchanged: every block is compared and skipped, nothing is erased.
  rig.log.Clear();
  // The counter still includes the first run's commands. An equal count after the second run shows
  // that comparing the blocks issued no trap command at all.
  const int commands = rig.target.stats().trap_commands;
  EXPECT_EQ(rig.Program(1, 0x7FE00000, firmware).done, firmware.size());
  EXPECT_EQ(CountLines(rig.log, rig.catalogue.Text(Key::FlashBlockUnchanged)), 20);
  EXPECT_EQ(rig.target.stats().trap_commands, commands);
}

TEST(FlashProgramming, ARangeInsideBlocksKeepsTheRestOfThoseBlocks) {
  JtagRig rig;
  // Flash 2's blocks: 0-3FFF, 4000-5FFF, 6000-7FFF, 8000-FFFF, ... The range runs from inside the
  // second to inside the fourth.
  const std::size_t from = 0x5000;
  const std::size_t to = 0x9234;
  // The snapshot covers the first four blocks, so it also shows a change in the block before the
  // range, which must stay untouched.
  const auto before = Flash(rig, 2, 0, 0x10000);
  std::vector<std::uint8_t> data(to - from);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);

  const auto r = rig.Program(2, static_cast<std::uint32_t>(0x60000000 + from), data);

  EXPECT_EQ(r.done, data.size());
  auto expected = before;
  std::copy(data.begin(), data.end(), expected.begin() + static_cast<std::ptrdiff_t>(from));
  EXPECT_EQ(Flash(rig, 2, 0, 0x10000), expected);
  // One verification for each block touched: 4000-5FFF and 8000-FFFF in part, 6000-7FFF in full.
  EXPECT_EQ(CountLines(rig.log, "¡ Verificación correcta !"), 3);
}

TEST(FlashProgramming, AnAddressOutsideTheChipIsRefusedBeforeTheTargetIsTouched) {
  JtagRig rig;
  // 60080000 is the first address past flash 2, which ends at 6007FFFF, so even a single byte is
  // outside.
  const auto r = rig.Program(2, 0x60080000, std::vector<std::uint8_t>(1, 0));
  EXPECT_EQ(r.outcome, Outcome::Failed);
  EXPECT_EQ(r.done, 0u);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text, rig.catalogue.Text(Key::OutsideFlashChip));
  EXPECT_TRUE(rig.log.Lines().empty());
  EXPECT_EQ(rig.target.stats().clocks, 0u);
}

TEST(FlashProgramming, ARangeRunningIntoBlocksAChipFileLeftUndefinedIsRefusedWhole) {
  // NumBlocks larger than the block keys: the offsets fall back to 0 after block 2, so "block 2"
  // would end before it starts. Nothing of the range is programmed, not even the blocks that are
  // defined.
  JtagRig rig;
  FlashDefinition& f = rig.settings.flash2;
  f.NumBlocks = 4;
  f.block_offsets.fill(0);
  f.block_offsets[1] = 0x4000;
  f.block_offsets[2] = 0x6000;
  // 0x6010 bytes fill the blocks at 0 and 4000 and reach 16 bytes into the one at 6000, whose end
  // offset reads 0. Without those 16 bytes the range would lie wholly in defined blocks.
  std::vector<std::uint8_t> data(0x6010);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  const auto before = rig.memories.flash2;

  const auto r = rig.Program(2, 0x60000000, data);

  EXPECT_EQ(r.done, 0u);
  EXPECT_EQ(rig.memories.flash2, before);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text, rig.catalogue.Text(Key::OutsideFlashChip));
  EXPECT_EQ(rig.target.stats().clocks, 0u);
}

// The high byte of the index is mixed in so that neighbouring 256-byte pages differ and data
// written a page off is noticed: index 0x1234 gives 0x34 ^ 0x12 = 0x26. The pattern repeats after
// 0x10000 bytes.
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
    // Only the first erase fails, so the retried one succeeds and all four blocks end up
    // programmed.
    rig.target.faults.failing_erases = 1;
    rig.dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Retry};
    EXPECT_EQ(rig.Program(2, 0x60000000, data, FlashVariant::Table).outcome, Outcome::Done);
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, transfer_error);
    ASSERT_EQ(rig.decisions.block_failures.size(), 1u);
    EXPECT_EQ(rig.decisions.block_failures[0].block_start, 0x60000000u);
    EXPECT_EQ(rig.decisions.block_failures[0].chip, 2);
    EXPECT_EQ(Flash(rig, 2, 0, data.size()), data);
    // CountLines compares whole lines, and the table variant's success line has no leading "¡",
    // unlike the line counted in the firmware test.
    EXPECT_EQ(CountLines(rig.log, "Verificación correcta !"), 4);
  }
  {
    SCOPED_TRACE("a failed verification, then Retry programs the same block again");
    JtagRig rig;
    rig.settings.ForzarJtag = true;         // no identical test: the first read is the verification
    // The single flip is used up by the first verification, so the read after the retry returns
    // what the chip holds.
    rig.target.faults.bit_flips_on_read = 1;
    rig.dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Retry};
    EXPECT_EQ(rig.Program(2, 0x60000000, data).done, data.size());
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, "Error en la verificación.");
    EXPECT_TRUE(rig.decisions.block_failures[0].verification_failed);
    EXPECT_EQ(Flash(rig, 2, 0, data.size()), data);
  }
  {
    SCOPED_TRACE("Abort ends the range at the failing block");
    JtagRig rig;
    // More failures than the range has blocks, so no erase can succeed. No answer is queued here,
    // and the rig then answers as Abort.
    rig.target.faults.failing_erases = 100;
    const auto r = rig.Program(2, 0x60000000, data);
    EXPECT_EQ(r.done, 0u);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.first_not_done, 0x60000000u);
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
    // Aborting still goes through the closing steps: the last line logged is the DCU reset being
    // switched off.
    EXPECT_EQ(rig.log.Lines().back(), "Reset DCU desactivado");
  }
  {
    SCOPED_TRACE("Ignore on every block counts them all as done");
    JtagRig rig;
    rig.target.faults.failing_erases = 100;
    // One answer for each of the four blocks, as each failure asks its own question.
    rig.dialogs.abort_retry_ignore_answers.assign(4, AbortRetryIgnore::Ignore);
    const auto r = rig.Program(2, 0x60000000, data);
    EXPECT_EQ(r.done, data.size());
    // Every byte handled, none written: that is short of the job, not done.
    EXPECT_EQ(r.outcome, Outcome::Short);
    EXPECT_EQ(r.ignored_blocks, (std::vector<std::uint32_t>{0x60000000, 0x60004000, 0x60006000, 0x60008000}));
    EXPECT_EQ(rig.dialogs.shown.size(), 4u);
  }
}

// The target flips bit 4 of the 128th byte of the next flash block read: in flash 2's block
// 4000-5FFF, read from its start, the byte at 407F.
TEST(FlashProgramming, ABitFlippedOnReadingABlockNeverReachesTheFlashUnderASuccess) {
  constexpr std::size_t kBlock = 0x4000, kBlockSize = 0x2000, kFlipped = 0x407F;
  struct Case {
    const char* name;
    std::size_t from;  // the range, in flash 2
    std::size_t count;
  };
  // Both cases depend on where the flip lands. The first range is 4100-410F, so 407F is among the
  // bytes that must be preserved; the second covers the whole block, so 407F is part of the data.
  const Case cases[] = {
      // The flipped byte is one the range keeps: it used to be written back flipped.
      {"the bytes kept around a range inside a block", kBlock + 0x100, 0x10},
      // The data differs from the block in the flipped bit only: the flipped read matched the
      // data and the block was left, unwritten and unverified.
      {"a block that reads as holding the data already", kBlock, kBlockSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JtagRig rig;
    rig.target.faults.bit_flips_on_read = 1;
    const auto before = Flash(rig, 2, 0, 0x8000);
    std::vector<std::uint8_t> data(before.begin() + static_cast<std::ptrdiff_t>(c.from),
                                   before.begin() + static_cast<std::ptrdiff_t>(c.from + c.count));
    if (c.count == kBlockSize) {
      // Bit 4 is the one the target flips, so the faulty read of the old block equals the new data
      // exactly.
      data[kFlipped - c.from] ^= 0x10;
    } else {
      // Inverting makes each byte differ from the chip, so the block cannot pass as already
      // programmed.
      for (auto& b : data) b = static_cast<std::uint8_t>(~b);
    }
    // Retry is ready in case the bad read leads to a question. The dialogs are not counted: what
    // matters is that Done goes with the right contents.
    rig.dialogs.abort_retry_ignore_answers = {AbortRetryIgnore::Retry};

    const auto r = rig.Program(2, static_cast<std::uint32_t>(0x60000000 + c.from), data);

    EXPECT_EQ(r.outcome, Outcome::Done);
    auto expected = before;
    std::copy(data.begin(), data.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.from));
    EXPECT_EQ(Flash(rig, 2, 0, 0x8000), expected);
  }
}

// A chip of 300 small blocks, from a chip file: programming and erasing go over all of them.
struct FineChipRig : JtagRig {
  // The chip list and type must be set before LoadFlashDefinition, which fills flash2's block
  // table from the chip file. The simulated flash then gets the same borders; with different ones,
  // an erase would clear other bytes than the program expects.
  FineChipRig() {
    testing::TempDir& dir = data_dir;
    std::filesystem::copy_file(testing::SourceDir() / "tests/jtag/fixtures/FINE300.ini", dir.path() / "FINE300.ini");
    settings.flash_chips = {"FINE300"};
    settings.flash2.type = 0;
    Configuration configuration(settings, catalogue, dir.str());
    configuration.LoadFlashDefinition(2);
    // One more offset than there are blocks, because the last entry is the end of the last block:
    // offset 300 is 0x25800.
    sim::ChipLayout layout(settings.flash2.block_offsets.begin(),
                           settings.flash2.block_offsets.begin() + settings.flash2.NumBlocks + 1);
    target.flash2().SetLayout(layout);
  }
  // As a member it is constructed before the constructor's body runs, so the body can already copy
  // the chip file into it.
  testing::TempDir data_dir;
};

// 300 does not fit in eight bits: a block number kept in a byte would wrap to 44.
TEST(FlashProgramming, AChipOfMoreThan255BlocksIsProgrammedAndErasedOverAllOfThem) {
  FineChipRig rig;
  ASSERT_EQ(rig.settings.flash2.NumBlocks, 300);
  EXPECT_EQ(rig.settings.flash2.block_offsets[300], 300u * 0x200);
  const auto data = NewTable(300 * 0x200);
  rig.settings.VerificarJtag = false;
  EXPECT_EQ(rig.Program(2, 0x60000000, data).done, data.size());
  // Compares with the simulated chip directly, so the check does not rest on the program's own
  // verification.
  EXPECT_EQ(Flash(rig, 2, 0, data.size()), data);

  // Programming has already issued trap commands, so the erase is measured as a difference: one
  // command for each block.
  const int commands = rig.target.stats().trap_commands;
  EXPECT_TRUE(rig.Erase(0x60000000, EraseMethod::ByBlocks).ok());
  EXPECT_EQ(rig.target.stats().trap_commands - commands, 300);
  EXPECT_TRUE(std::all_of(rig.memories.flash2.begin(), rig.memories.flash2.end(), [](auto b) { return b == 0xFF; }));
}

TEST(EraseChip, TheWarningNamesTheChipAndCancelTouchesNothing) {
  JtagRig rig;
  rig.dialogs.warning_answer = false;
  const auto before = rig.memories.flash2;
  EXPECT_EQ(rig.Erase(0x60000000, EraseMethod::SingleCommand).outcome, Outcome::Cancelled);
  EXPECT_EQ(rig.dialogs.beeps, 1);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text,
            "¡ A T E N C I Ó N !\n\n¡ Borrar todo un integrado puede destruir el decodificador !\n\n"
            "Tevarro NO NECESITA BORRAR TODO EL INTEGRADO antes de enviar el firmware\n"
            "Si no estás absolutamente seguro de lo que haces, pulsa CANCEL.\n\n"
            "Se borrará la flash 2 (AM29LV400BB): 60000000–6007FFFF, 512 KiB.");
  ASSERT_EQ(rig.decisions.chip_erases.size(), 1u);
  // The question also carries its facts as separate values, which must agree with the text:
  // 0x80000 bytes are the 512 KiB, and the start plus the size less one gives 6007FFFF.
  const ChipErase& question = rig.decisions.chip_erases[0];
  EXPECT_EQ(question.chip, 2);
  EXPECT_EQ(question.chip_name, "AM29LV400BB");
  EXPECT_EQ(question.start, 0x60000000u);
  EXPECT_EQ(question.size, 0x80000u);
  EXPECT_TRUE(rig.log.Lines().empty());
  EXPECT_EQ(rig.target.stats().clocks, 0u);
  EXPECT_EQ(rig.memories.flash2, before);
}

TEST(EraseChip, BothMethodsEraseTheChipAtTheAddress) {
  for (EraseMethod method : {EraseMethod::SingleCommand, EraseMethod::ByBlocks}) {
    JtagRig rig;
    const auto flash1 = rig.memories.flash1;
    const Result r = rig.Erase(0x60000000, method);
    EXPECT_TRUE(r.ok());
    // The unit of done depends on the method: blocks when erasing by blocks, 11 on this chip, and
    // 1 for the chip as a whole.
    EXPECT_EQ(r.done, method == EraseMethod::ByBlocks ? 11u : 1u);
    EXPECT_TRUE(std::all_of(rig.memories.flash2.begin(), rig.memories.flash2.end(), [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(rig.memories.flash1, flash1);
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);  // the warning only
    EXPECT_EQ(rig.log.Lines().front(), "Abriendo LPT1");
    EXPECT_EQ(rig.log.Lines().back(), "Cerrando LPT1");
    EXPECT_EQ(CountLines(rig.log, "Borrando chip : 60000000"), method == EraseMethod::SingleCommand ? 1 : 0);
    // 60070000 is the start of the last block, so its line shows that the loop reached the end of
    // the chip.
    EXPECT_EQ(CountLines(rig.log, "Borrando bloque : 60070000"), method == EraseMethod::ByBlocks ? 1 : 0);
    EXPECT_TRUE(rig.tabs.Enabled());
  }
}

// Erasing by blocks does not stop at a failure or offer a retry. With one failing erase the first
// block is lost, the other 10 of 11 are erased, and the outcome is Short with that block's
// address.
TEST(EraseChip, FailuresAreReportedAndTheOtherBlocksStillErased) {
  JtagRig rig;
  rig.target.faults.failing_erases = 1;
  const Result r = rig.Erase(0x60000000, EraseMethod::ByBlocks);
  EXPECT_EQ(r.outcome, Outcome::Short);
  EXPECT_EQ(r.done, 10u);
  EXPECT_EQ(r.first_not_done, 0x60000000u);
  ASSERT_EQ(rig.dialogs.shown.size(), 2u);
  // Entry 0 is the warning that precedes an erase, so the error is entry 1.
  EXPECT_EQ(rig.dialogs.shown[1].text, "Se produjo un error borrando el bloque :60000000");
  EXPECT_TRUE(rig.HasLine("Se produjo un error borrando el bloque :60000000"));
  EXPECT_TRUE(std::all_of(rig.memories.flash2.begin() + 0x4000, rig.memories.flash2.end(), [](auto b) { return b == 0xFF; }));

  // With a single command there is no partial success, so the outcome is Failed rather than Short,
  // and the tabs must be usable again even so.
  JtagRig single;
  single.target.faults.trap_never_completes = true;
  EXPECT_EQ(single.Erase(0x60000000, EraseMethod::SingleCommand).outcome, Outcome::Failed);
  EXPECT_EQ(single.dialogs.LastText(), "Se produjo un error borrando el chip.");
  EXPECT_TRUE(single.tabs.Enabled());
}

// 60004000 starts a block of flash 2 but not the chip, and only a chip's start is accepted for an
// erase.
TEST(EraseChip, AnAddressThatIsNoChipStartIsRefusedBeforeTheWarning) {
  JtagRig rig;
  EXPECT_EQ(rig.Erase(0x60004000, EraseMethod::SingleCommand).outcome, Outcome::Failed);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  // rfind with position 0 tests for a prefix: the message must begin with this text and may
  // continue after it.
  EXPECT_EQ(rig.dialogs.LastText().rfind(rig.catalogue.Text(Key::BadStartAddress), 0), 0u);
  EXPECT_TRUE(rig.decisions.chip_erases.empty());
  EXPECT_EQ(rig.target.stats().clocks, 0u);
  EXPECT_TRUE(rig.log.Lines().empty());
}

}  // namespace
}  // namespace tevarro
