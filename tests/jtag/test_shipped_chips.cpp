// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped chip and model examples: listed by the shipped settings, loaded as the configuration
// page loads them, and laid out exactly as the simulated decoder's chips.
#include <gtest/gtest.h>

#include "jtag/flash_programming.h"
#include "shell/configuration.h"
#include "sim/flash_chip.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

std::vector<std::uint32_t> Layout(const FlashDefinition& f) {
  return {f.block_offsets.begin(), f.block_offsets.begin() + f.NumBlocks + 1};
}

TEST(ShippedChips, TheShippedModelGivesTheSimulatedDecodersChips) {
  Settings settings;
  MessageCatalogue catalogue;
  Configuration configuration(settings, catalogue, (testing::SourceDir() / "data/INIs").string() + "/");
  configuration.LoadSettings({}, {"", "", "es_ES.UTF-8"});

  EXPECT_EQ(configuration.Entries(ConfigList::Flash1Type), (std::vector<std::string>{"AM29LV160DT", "AM29LV400BB"}));
  EXPECT_EQ(configuration.Entries(ConfigList::Flash2Type), configuration.Entries(ConfigList::Flash1Type));
  EXPECT_EQ(configuration.Entries(ConfigList::Model), (std::vector<std::string>{"Personalizado", "BCT14xx"}));
  EXPECT_EQ(settings.Model, 1);
  EXPECT_TRUE(settings.flash_fields_locked);

  EXPECT_EQ(settings.flash1.start_address, "7FE00000");
  EXPECT_EQ(settings.flash1.type, 0);
  EXPECT_EQ(Layout(settings.flash1), sim::Am29lv160dtLayout());
  EXPECT_EQ(FlashEnd(settings.flash1), 0x80000000u);
  EXPECT_EQ(settings.flash2.start_address, "60000000");
  EXPECT_EQ(settings.flash2.type, 1);
  EXPECT_EQ(Layout(settings.flash2), sim::Am29lv400bbLayout());
  EXPECT_EQ(settings.flash1.ErasureMode, 0x30);
}

}  // namespace
}  // namespace tevarro
