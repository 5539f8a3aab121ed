// SPDX-License-Identifier: GPL-3.0-or-later
// The address and length fields of the JTAG page: typing filters and leaving rules.
#include <gtest/gtest.h>

#include "jtag/jtag_fields.h"

namespace tevarro {
namespace {

TEST(JtagFields, TypingAndLeavingRules) {
  struct Case {
    std::string (*rule)(std::string_view);
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {EditJtagAddress, "4012 89a0", "401289A0"},
      {EditJtagAddress, "", "401289A0"},
      {LeaveJtagAddress, "401289A3", "401289A0"},
      {LeaveJtagAddress, "123456789", "401289A0"},
      {LeaveJtagAddress, "7F0", "000007F0"},
      {EditJtagLength, "", "80000"},
      {EditJtagLength, "7g6x01", "7601"},
      {LeaveJtagLength, "0", "000004"},
      {LeaveJtagLength, "1234567", "080000"},
      {LeaveJtagLength, "7601", "007600"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rule(c.in), c.out) << c.in;
}

TEST(JtagFields, ASourceFillsItsPresetsAndIsRemembered) {
  Settings s;
  s.NumCanales = 1;
  ChooseJtagSource(s, JtagSource::RamTable);
  EXPECT_EQ(s.DirecJtag, "401289A0");
  EXPECT_EQ(s.LongJtag, "EC00");
  EXPECT_EQ(CurrentJtagSource(s), JtagSource::RamTable);
  s.DirecJtag = "12345678";
  ChooseJtagSource(s, JtagSource::File);  // "Archivo" leaves the fields as they are
  EXPECT_EQ(s.DirecJtag, "12345678");
  EXPECT_FALSE(s.UsarFirmJtagRamTable);
  EXPECT_EQ(CurrentJtagSource(s), JtagSource::File);
}

}  // namespace
}  // namespace tevarro
