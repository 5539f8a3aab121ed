// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "parallel/firmware_upload.h"

namespace tevarro {
namespace {

// Pins the firmware page's wording and its address list without a port or an event loop. Speeds
// and remaining times become labels, commands become wire text, and a list index leads to an
// address, a command and a two-phase option. The last test then turns a Settings object into an
// upload request and compares it with row 3 of that list.
TEST(UploadLabels, SpeedHasOneDecimalAndTimeLeftRoundsHalvesToEven) {
  EXPECT_EQ(Render(FormatUploadSpeed(0), nullptr), "0.0Kb/seg");
  EXPECT_EQ(Render(FormatUploadSpeed(163.96), nullptr), "164.0Kb/seg");
  // Ties go to the even neighbour: 2.5 shows 2, but 3.5 shows 4. Away from a tie the nearest
  // integer wins, so 0.49 gives 0 and 12.51 gives 13.
  for (const auto& [seconds, shown] : {std::pair{2.5, "2seg"}, std::pair{3.5, "4seg"}, std::pair{0.49, "0seg"},
                                       std::pair{12.51, "13seg"}})
    EXPECT_EQ(Render(FormatUploadTimeLeft(seconds), nullptr), shown) << seconds;
}

TEST(UploadLabels, CommandsAndQueriesOfTheThreeLoaders) {
  EXPECT_EQ(UploadCommandPrefix(FirmwareCommand::DL), "%DL=");
  EXPECT_EQ(UploadCommandPrefix(FirmwareCommand::PL), "%PL=");
  EXPECT_EQ(VerificationQuery(FirmwareCommand::FL), "%FL?");
}

TEST(UploadLabels, TheAddressListSelectsItsCommandAndTwoPhaseOption) {
  struct Case {
    int index;
    std::uint32_t address;
    FirmwareCommand command;
    bool two_phase;
  };
  const Case cases[] = {{0, 0x7FE00000, FirmwareCommand::DL, true},
                        {1, 0x7FF80000, FirmwareCommand::FL, false},
                        {2, 0xFFF90000, FirmwareCommand::FL, false},
                        {3, 0xFFF82000, FirmwareCommand::PL, false}};
  for (const Case& c : cases) {
    const FirmwareAddressItem* item = FirmwareAddressItemAt(c.index);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->address, c.address);
    EXPECT_EQ(item->command, c.command);
    EXPECT_EQ(item->two_phase, c.two_phase);
    // The lookup by address must return the very entry the index gave: pointers are compared here,
    // not contents.
    EXPECT_EQ(FirmwareAddressItemFor(c.address), item);
  }
  // Valid indexes run from 0 to 3, and one step outside on either side gives null.
  EXPECT_EQ(FirmwareAddressItemAt(-1), nullptr);
  EXPECT_EQ(FirmwareAddressItemAt(4), nullptr);
  EXPECT_EQ(FirmwareAddressItemFor(0x12345678), nullptr);

  // The page's choices as a request; an index outside the list carries no address.
  Settings settings;
  settings.FirmDireccion = 3;
  settings.FirmComando1 = false;
  settings.FirmComando2 = true;
  settings.Fase1y2 = false;
  settings.Progreso = false;
  const FirmwareUploadRequest request = UploadRequestFromSettings(settings, {1, 2, 3});
  EXPECT_EQ(request.target, 0xFFF82000u);
  EXPECT_EQ(request.command, FirmwareCommand::PL);
  EXPECT_FALSE(request.two_phase);
  EXPECT_FALSE(request.show_progress);
  EXPECT_EQ(request.bytes.size(), 3u);
  settings.FirmDireccion = -1;
  EXPECT_FALSE(UploadRequestFromSettings(settings, {}).target);
}

}  // namespace
}  // namespace tevarro
