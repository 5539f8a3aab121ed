// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/own_texts.h"

#include <gtest/gtest.h>

namespace tevarro {
namespace {

TEST(OwnTexts, PlaceholdersTakeTheValuesInOrderAndAMissingValueLeavesNothing) {
  EXPECT_EQ(OwnMessage(OwnText::PortRefusedSettings, {"/dev/ttyS0", "Invalid argument"}),
            "The serial port \"/dev/ttyS0\" did not accept the new settings: Invalid argument");
  EXPECT_EQ(OwnMessage(OwnText::PortPermission, {"/dev/ttyUSB0", "uucp"}),
            "No permission to use the serial port /dev/ttyUSB0. Add your user to the group that owns it, uucp "
            "(sudo usermod -aG uucp $USER), then log out and in again.");
  EXPECT_EQ(OwnMessage(OwnText::PortInUse), "The serial port  is in use by another program. Close that program (a "
                                            "terminal, a modem manager) and choose the port again.");
  EXPECT_EQ(OwnMessage(OwnText::NoTableImage), "No table image is loaded.");
}

}  // namespace
}  // namespace tevarro
