// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "eeprom/eeprom_image.h"
#include "shell/message_catalogue.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

using testing::FakeDialogs;

TEST(EepromImage, StartsErasedAndClearRestoresFF) {
  EepromImage image;
  image.SetCell(0x123, "12");
  image.ClearEepromGrid();
  for (int a = 0; a < EepromImage::kSize; ++a) ASSERT_EQ(image.Cell(a), "FF") << a;
  EXPECT_EQ(image.SelectedRow(), 1);
}

TEST(EepromImage, FillChangesOnlyTheGivenRangeAndStopsAtTheEnd) {
  EepromImage image;
  std::uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(i * 17);
  int first = -1, last = -1;
  image.rows_changed.Connect([&](int f, int l) { first = f, last = l; });
  image.FillEepromGrid(bytes, 0x100, 16);
  EXPECT_EQ(image.RowText(0x10), "00112233445566778899AABBCCDDEEFF");
  EXPECT_EQ(image.RowText(0x0F), std::string(32, 'F'));
  EXPECT_EQ(image.RowText(0x11), std::string(32, 'F'));
  EXPECT_EQ(first, 0x10);
  EXPECT_EQ(last, 0x10);
  image.FillEepromGrid(bytes, 0x7F8, 16);  // eight bytes fall beyond the end and are dropped
  EXPECT_EQ(image.RowText(0x7F), "FFFFFFFFFFFFFFFF0011223344556677");
}

TEST(EepromImage, RowTextAndBytesFollowTheCells) {
  EepromImage image;
  image.SetRowText(3, "000102030405060708090A0B0C0D0E0F");
  EXPECT_EQ(image.Cell(3, 10), "0A");
  image.SetCell(0x031, "");    // empty cells give 00
  image.SetCell(0x032, "zz");  // non-hexadecimal ones FF
  auto bytes = image.EepromBytes();
  EXPECT_EQ(bytes[0x030], 0x00);
  EXPECT_EQ(bytes[0x031], 0x00);
  EXPECT_EQ(bytes[0x032], 0xFF);
  EXPECT_EQ(bytes[0x03F], 0x0F);
}

TEST(EepromImage, CheckNamesTheFirstBadCellAndChangesNothing) {
  EepromImage image;
  Message error;
  EXPECT_TRUE(image.CheckEepromGrid(error));
  EXPECT_TRUE(error.empty());
  image.SetCell(0x0A3, "1");
  image.SetCell(0x100, "G1");
  EXPECT_FALSE(image.CheckEepromGrid(error));
  EXPECT_EQ(Render(error, nullptr), "¡ La dirección 0A3 contiene un dato erroneo !");
  EXPECT_EQ(image.Cell(0x0A3), "1");
}

// One cell edit from begin to end, as the grid performs it.
struct EditCase {
  const char* before;  // the cell's text when the edit begins
  const char* typed;   // nullptr: the edit is cancelled (Escape)
  const char* after;
};

class CellEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(CellEditing, AppliesTheEditingRules) {
  const EditCase& c = GetParam();
  EepromImage image;
  image.SetCell(0x045, "3C");  // the last good value seen by an earlier edit
  image.BeginEdit(4, 5);
  image.EndEdit(4, 5);
  image.SetCell(0x2A7, c.before);
  image.BeginEdit(0x2A, 7);
  if (c.typed) {
    image.CommitEdit(0x2A, 7, c.typed);
  } else {
    image.CancelEdit(0x2A, 7);
  }
  image.EndEdit(0x2A, 7);
  EXPECT_EQ(image.Cell(0x2A7), c.after);
  EXPECT_EQ(image.SelectedRow(), 0x2B);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CellEditing,
    ::testing::Values(EditCase{"12", "ab", "AB"},   // lower case turns upper case
                      EditCase{"12", "3F", "3F"},   //
                      EditCase{"12", "7", "12"},    // one digit
                      EditCase{"12", "123", "12"},  // three digits
                      EditCase{"12", "1G", "12"},   // a character that is not hex
                      EditCase{"12", " 1", "12"},   //
                      EditCase{"12", "", "12"},     // nothing
                      EditCase{"12", nullptr, "12"},  // Escape
                      // A cell that was not a valid byte falls back to the last good value.
                      EditCase{"Q", "x", "3C"}, EditCase{"Q", nullptr, "3C"}));

TEST(EepromImage, SelectingACellSetsTheSelectedRow) {
  EepromImage image;
  image.SelectRow(0x04);
  EXPECT_EQ(image.SelectedRow(), 5);
  image.SelectRow(200);  // outside the grid: ignored
  EXPECT_EQ(image.SelectedRow(), 5);
}

}  // namespace
}  // namespace tevarro
