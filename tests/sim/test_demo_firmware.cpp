// SPDX-License-Identifier: GPL-3.0-or-later
// Flash chip 1 of the demonstration decoder: a firmware image whose checksum block is valid.
#include <gtest/gtest.h>

#include "jtag/firmware_checksum.h"
#include "sim/decoder_memories.h"
#include "sim/flash_chip.h"

namespace tevarro {
namespace {

TEST(DemoFirmware, Flash1HoldsAnImageWithAValidChecksumBlock) {
  const sim::DecoderMemories m = sim::DemoMemories();
  ASSERT_EQ(m.flash1.size(), sim::Am29lv160dtLayout().back());
  LogView log;
  const auto block = FirmwareChecksumBlock(m.flash1, log);
  ASSERT_TRUE(block.has_value());
  EXPECT_TRUE(std::equal(block->begin(), block->end(), m.flash1.begin() + kChecksumBlockOffset));
  EXPECT_EQ(log.Lines().size(), 20u);
  // Code below the block, erased flash above the image.
  EXPECT_NE(std::count(m.flash1.begin(), m.flash1.begin() + 0x10000, 0xFF), 0x10000);
  EXPECT_TRUE(std::all_of(m.flash1.begin() + 0x140000, m.flash1.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

}  // namespace
}  // namespace tevarro
