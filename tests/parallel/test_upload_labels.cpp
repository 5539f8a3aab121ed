// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "parallel/firmware_upload.h"

namespace tevarro {
namespace {

TEST(UploadLabels, SpeedHasOneDecimalAndTimeLeftRoundsHalvesToEven) {
  EXPECT_EQ(FormatUploadSpeed(0, "Kb/seg"), "0.0Kb/seg");
  EXPECT_EQ(FormatUploadSpeed(163.96, "Kb/seg"), "164.0Kb/seg");
  for (const auto& [seconds, shown] : {std::pair{2.5, "2seg"}, std::pair{3.5, "4seg"}, std::pair{0.49, "0seg"},
                                       std::pair{12.51, "13seg"}})
    EXPECT_EQ(FormatUploadTimeLeft(seconds, "seg"), shown) << seconds;
}

TEST(UploadLabels, CommandsAndQueriesOfTheThreeLoaders) {
  EXPECT_EQ(UploadCommandPrefix(FirmwareCommand::DL), "%DL=");
  EXPECT_EQ(UploadCommandPrefix(FirmwareCommand::PL), "%PL=");
  EXPECT_EQ(VerificationQuery(FirmwareCommand::FL), "%FL?");
}

}  // namespace
}  // namespace tevarro
