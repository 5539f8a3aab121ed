// SPDX-License-Identifier: GPL-3.0-or-later
// Flash-chip files read and checked: a file that does not describe a chip is refused whole and
// named with its key, and leaves the chip without blocks.
#include <gtest/gtest.h>

#include <optional>

#include "shell/flash_chip_file.h"
#include "shell/ini_file.h"

namespace tevarro {
namespace {

// Parses the text as the body of a chip file and returns the chip that results. The chip starts
// with leftover values, so a reader that fails to clear old blocks shows up in the checks.
FlashDefinition Read(const std::string& body) {
  FlashDefinition chip;
  chip.NumBlocks = 7;  // whatever an earlier file left
  chip.block_offsets[3] = 0x1234;
  const IniFile file = IniFile::FromText("[CHIP]\n" + body);
  ReadFlashChipFile(file.SectionValues("CHIP"), "CHIP.ini", chip);
  return chip;
}

TEST(FlashChipFile, AChipIsTakenOnlyWhenItsFileDescribesOne) {
  struct Case {
    const char* name;
    std::string body;
    std::optional<OwnText> refusal;  // none: taken
    const char* named = "";          // what the refusal must quote
  };
  const std::string two = "block0=0\nblock1=10000\nblock2=20000\n";
  // Offsets are upper-case hex, and N blocks need block1 to blockN, the last being the chip's end;
  // block0 may be left out and counts as 0. A block's size is the gap to the next offset: 0x200000
  // is 2097152 bytes, and 30001 less 10000 leaves block1 with 0x20001 bytes, which is refused.
  // With four blocks announced and keys up to block2, the first one absent, block3, is named.
  const Case cases[] = {
      {"two blocks", "NumBlocks=2\n" + two, std::nullopt},
      {"block 0 left out", "NumBlocks=2\nblock1=10000\nblock2=20000\n", std::nullopt},
      {"keys past the chip's end", "NumBlocks=2\n" + two + "block3=zz\nblock1025=1\n", std::nullopt},
      {"a 0x prefix", "NumBlocks=2\nblock0=0\nblock1=0x10000\nblock2=20000\n", OwnText::ChipFileBadOffset,
       "block1=0x10000"},
      {"lower-case digits", "NumBlocks=2\nblock0=0\nblock1=1000a\nblock2=20000\n", OwnText::ChipFileBadOffset,
       "block1=1000a"},
      {"past 32 bits", "NumBlocks=1\nblock0=0\nblock1=100000000\n", OwnText::ChipFileBadOffset, "block1=100000000"},
      {"no blocks", "NumBlocks=0\n" + two, OwnText::ChipFileBadBlockCount, "NumBlocks=0"},
      {"too many blocks", "NumBlocks=5000\n" + two, OwnText::ChipFileBadBlockCount, "NumBlocks=5000"},
      {"a count that is no number", "NumBlocks=two\n" + two, OwnText::ChipFileBadNumber, "NumBlocks=two"},
      {"an erase mode that is no number", "NumBlocks=2\nErasureMode=fast\n" + two, OwnText::ChipFileBadNumber,
       "ErasureMode=fast"},
      {"more blocks than block keys", "NumBlocks=4\n" + two, OwnText::ChipFileMissingBlock, "block3"},
      {"offsets that fall", "NumBlocks=3\nblock0=0\nblock1=10000\nblock2=8000\nblock3=20000\n",
       OwnText::ChipFileOffsetsNotRising, "block2=8000"},
      {"an empty block", "NumBlocks=2\nblock0=0\nblock1=10000\nblock2=10000\n", OwnText::ChipFileOffsetsNotRising,
       "block2=10000"},
      {"one block of 2 MiB", "NumBlocks=1\nblock0=0\nblock1=200000\n", OwnText::FlashBlockTooLarge, "2097152"},
      {"a block larger than the trap's buffer", "NumBlocks=2\nblock0=0\nblock1=10000\nblock2=30001\n",
       OwnText::FlashBlockTooLarge, "block1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FlashDefinition chip = Read(c.body);
    // The accepted cases all describe the same chip, so one set of checks serves them. Entry 3
    // must be 0: the leftover offset is cleared, and a block3=zz past the end is not even parsed.
    if (!c.refusal) {
      EXPECT_TRUE(chip.defect.empty()) << Render(chip.defect, nullptr);
      EXPECT_EQ(chip.NumBlocks, 2);
      EXPECT_EQ(chip.block_offsets[2], 0x20000u);
      EXPECT_EQ(chip.block_offsets[3], 0u);
      // The checks below read the expected refusal, which an accepted case does not have.
      continue;
    }
    // A refused chip has no blocks at all, unlike the one block that stands when there is no file.
    // No offset read before the fault was found may remain.
    EXPECT_EQ(chip.NumBlocks, 0);
    EXPECT_EQ(chip.block_offsets[1], 0u);
    // The defect is a message with the reason nested inside, so both parts are looked for, and
    // then the file name and the quoted key or size in the finished text.
    EXPECT_TRUE(chip.defect.Mentions(OwnText::ChipFileRefused));
    EXPECT_TRUE(chip.defect.Mentions(*c.refusal)) << Render(chip.defect, nullptr);
    const std::string text = Render(chip.defect, nullptr);
    EXPECT_NE(text.find("CHIP.ini"), std::string::npos) << text;
    EXPECT_NE(text.find(c.named), std::string::npos) << text;
  }
}

TEST(FlashChipFile, NoFileIsNoDefectAndTheDefaultsStand) {
  // An empty section gives the reader no keys, the same as a file that isn't there. That counts as
  // one default block and not as a defect.
  const FlashDefinition chip = Read("");
  EXPECT_TRUE(chip.defect.empty());
  EXPECT_EQ(chip.NumBlocks, 1);
  EXPECT_EQ(chip.ErasureMode, 0x30);
  EXPECT_EQ(chip.block_offsets[1], 0u);
  // A file read after a refused one starts afresh.
  EXPECT_FALSE(Read("NumBlocks=0\n").defect.empty());
  // Blocks of a single byte are accepted: the offsets are 0, 1 and 2, with block0 left out, and
  // they only have to rise.
  EXPECT_TRUE(Read("NumBlocks=2\nblock1=1\nblock2=2\n").defect.empty());
}

}  // namespace
}  // namespace tevarro
