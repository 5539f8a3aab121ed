// The files the simulated decoder writes with --sim-state, opened as the README tells.
#include <gtest/gtest.h>

#include "sim/decoder_memories.h"
#include "sim/demo_tables.h"
#include "table_fixtures.h"

namespace tevarro::testing {
namespace {

using DemoStateFiles = TablesFixture;

// ram.bin is the whole target RAM: opened as a RAM table it shows empty slots; the table cut out
// at its address (offset 1289A0, 7600 bytes) shows the demonstration channels.
TEST_F(DemoStateFiles, RamFileHoldsTheRamTableAtItsAddress) {
  const sim::DecoderMemories m = sim::DemoMemories();
  ASSERT_EQ(m.ram.size(), sim::kDemoRamSize);
  tables.image.Assign(std::span<const std::uint8_t>(m.ram.data(), m.ram.size()));
  tables.ParseRamTable();
  EXPECT_EQ(C(1, kName), "");

  constexpr std::size_t kOffset = 0x1289A0, kLength = 0x7600;
  ASSERT_EQ(sim::kDemoRamTableAddress - sim::kDemoRamBase, kOffset);
  tables.image.Assign(std::span<const std::uint8_t>(m.ram.data() + kOffset, kLength));
  tables.ParseRamTable();
  EXPECT_NE(C(1, kName), "");
  EXPECT_EQ(m.flash1.size(), 0x200000u);  // the README: flash chip 1, 2 MiB with a firmware image
}

}  // namespace
}  // namespace tevarro::testing
