// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "table_fixtures.h"

namespace tevarro::testing {
namespace {

// Ten channels "1".."10" (SID = slot) and five transponders (TRSP id = 100 + slot). Channel s
// uses transponder ((s - 1) mod 5) + 1, except channel 10, which has none.
struct TableEditing : TablesFixture {
  // The channel table sits at 0 and the transponder table at 0x10000. The records of each begin 68
  // bytes after its start.
  TableEditing() {
    Bytes image = Image(0x20000, 0, 0x10000);
    for (int s = 1; s <= 10; ++s)
      PutChannel(image, 68, s,
                 {std::to_string(s), 0, std::uint8_t(s == 10 ? 0 : (s - 1) % 5 + 1), std::uint16_t(s), 100, 200});
    for (int t = 1; t <= 5; ++t) PutTransponder(image, 0x10000 + 68, t, {1000000u * t, std::uint16_t(100 + t), 1});
    Load(image);
  }
  std::vector<std::string> Order(int n = 10) { return Names(n); }
  // The transponder each channel points at, by the transponder's own ID (so moves can be checked).
  std::string IdOfChannelTransponder(int slot) {
    // Text that is no number counts as 0, so it gives "none" like a real 0 or a number past the
    // last slot.
    auto t = ParseDecimal(C(slot, kChannelTrsp)).value_or(0);
    return t >= 1 && t <= tables.TransponderSlotCount() ? T(int(t), kTransponderTrsp) : "none";
  }
  using V = std::vector<std::string>;
};

// The destination is the slot the first moved row lands on: 6 and 7 land on 2 and 3, and the old 2
// to 5 slide down to 4 to 7.
TEST_F(TableEditing, MoveUpAndDown) {
  tables.MoveChannels(6, 7, 2);
  EXPECT_EQ(Order(), (V{"1", "6", "7", "2", "3", "4", "5", "8", "9", "10"}));
}

// The destination counts in the finished order, so rows 2 and 3 sent to 5 occupy 5 and 6.
TEST_F(TableEditing, MoveDownAndClampedAtTheEnd) {
  tables.MoveChannels(2, 3, 5);
  EXPECT_EQ(Order(7), (V{"1", "4", "5", "6", "2", "3", "7"}));
  // Three rows cannot start at 999, so the block is held at 997 to 999. The first three names are
  // "1", "4" and "5" by now.
  tables.MoveChannels(1, 3, 999);
  EXPECT_EQ(C(997, kName), "1");
  EXPECT_EQ(C(999, kName), "5");
  EXPECT_EQ(C(1, kName), "6");
}

// The transponders end up as 103, 101, 102, 104, 105. Channels store a slot number, so each
// reference has to be rewritten along with the move.
TEST_F(TableEditing, MovingTransponderThreeToSlotOneRemapsTheChannels) {
  tables.MoveTransponders(3, 3, 1);
  EXPECT_EQ(T(1, kTransponderTrsp), "103");
  EXPECT_EQ(C(1, kChannelTrsp), "2");  // referenced 1
  EXPECT_EQ(C(2, kChannelTrsp), "3");  // referenced 2
  EXPECT_EQ(C(3, kChannelTrsp), "1");  // referenced 3
  EXPECT_EQ(C(10, kChannelTrsp), "0");
  // The numbers changed, but looked up by ID each channel must still reach the transponder it had
  // before.
  for (int s = 1; s <= 9; ++s) EXPECT_EQ(IdOfChannelTransponder(s), std::to_string(100 + (s - 1) % 5 + 1));
}

// No row follows slot 999, so nothing can move up into it. It must take the empty values instead
// of keeping its old ones.
TEST_F(TableEditing, DeletingTheLastSlotOnlyEmptiesIt) {
  tables.SetChannelField(999, kName, "Ultimo");
  tables.DeleteChannels(999, 999);
  EXPECT_EQ(C(999, kName), "");
  EXPECT_EQ(C(999, kSid), "0");
  EXPECT_EQ(C(10, kName), "10");
}

TEST_F(TableEditing, DeletingChannelsMovesTheRestUp) {
  tables.DeleteChannels(2, 4);
  EXPECT_EQ(Order(7), (V{"1", "5", "6", "7", "8", "9", "10"}));
  // Deleting three rows frees the last three slots, which are refilled with empty values. An empty
  // channel still names satellite A.
  EXPECT_EQ(C(997, kChannelSat), "Astra");
  EXPECT_EQ(tables.FirstFreeChannelSlot(), 8);
}

TEST_F(TableEditing, DeletingTransponders) {
  tables.DeleteTransponders(2, 3);
  // Channels of 2 and 3 (slots 2, 3, 7, 8) disappear; channels of 4 and 5 now reference 2 and 3.
  EXPECT_EQ(Order(7), (V{"1", "4", "5", "6", "9", "10", ""}));
  EXPECT_EQ(C(2, kChannelTrsp), "2");
  EXPECT_EQ(C(3, kChannelTrsp), "3");
  EXPECT_EQ(C(6, kChannelTrsp), "0");
  EXPECT_EQ(IdOfChannelTransponder(2), "104");
  for (int t : {4, 5}) {
    // Three transponders remain, so slots 4 and 5 are free and carry the defaults of an empty row,
    // which are not all zero.
    EXPECT_EQ(tables.Transponder(t).fields, (RowFields{"0", "0", "0", "1/2", "V", "27500", "Off", "0", "Ku", "Astra"}));
  }
}

TEST_F(TableEditing, CopyGivesTabSeparatedRowsAndClassifies) {
  tables.CopyRows(TableKind::Channels, 1, 2);
  const std::string& text = dialogs.clipboard;
  // Two rows with 22 tabs make 11 tabs a row. Each row starts with its slot number, followed by
  // the name and the transponder.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 22);
  EXPECT_EQ(text.substr(0, 5), "1\t1\t1");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(tables.ClassifyClipboard(), ClipboardRows::Channels);
  tables.CopyRows(TableKind::Transponders, 1, 1);
  EXPECT_EQ(tables.ClassifyClipboard(), ClipboardRows::Transponders);
  // Placeholder letters in the other columns still count as a transponder row, so the cells need
  // not hold valid values.
  dialogs.clipboard = "a\tb\tc\td\te\tf\tg\tOther\ti\tj\tk\t";
  EXPECT_EQ(tables.ClassifyClipboard(), ClipboardRows::Transponders);
  dialogs.clipboard = "just some text\twith a tab";
  EXPECT_EQ(tables.ClassifyClipboard(), ClipboardRows::None);
  dialogs.clipboard.clear();
  EXPECT_EQ(tables.ClassifyClipboard(), ClipboardRows::None);
}

// Only two slots exist from 998 on. The third copied row is dropped, and the rows that stood in
// 998 and 999 are pushed out of the table.
TEST_F(TableEditing, PastingChannelsAtTheEndDropsWhatDoesNotFit) {
  tables.CopyRows(TableKind::Channels, 1, 3);
  tables.SetChannelField(998, kName, "pushed");
  tables.SetChannelField(999, kName, "lost");
  tables.PasteChannels(998);
  EXPECT_EQ(C(998, kName), "1");
  EXPECT_EQ(C(999, kName), "2");
  EXPECT_EQ(C(10, kName), "10");
}

// Pasting inserts rather than overwrites: the old row 2 continues at slot 4. Text that is not
// table rows leaves the table as it was.
TEST_F(TableEditing, PastingChannelsPushesTheRestDown) {
  tables.CopyRows(TableKind::Channels, 9, 10);
  tables.PasteChannels(2);
  EXPECT_EQ(Order(6), (V{"1", "9", "10", "2", "3", "4"}));
  dialogs.clipboard = "not table text";
  tables.PasteChannels(1);
  EXPECT_EQ(C(1, kName), "1");
}

TEST_F(TableEditing, PastingTranspondersMakesRoomAndTheirChannelsFollow) {
  tables.CopyRows(TableKind::Transponders, 1, 2);
  tables.PasteTransponders(3);
  EXPECT_EQ(T(3, kTransponderTrsp), "101");
  EXPECT_EQ(T(4, kTransponderTrsp), "102");
  EXPECT_EQ(T(5, kTransponderTrsp), "103");
  EXPECT_EQ(T(7, kTransponderTrsp), "105");
  EXPECT_EQ(tables.FirstFreeTransponderSlot(), 8);
  // The old slots 3 to 5 are now 5 to 7, so channel 3 must reference 5 to reach ID 103 again.
  for (int s = 1; s <= 9; ++s) EXPECT_EQ(IdOfChannelTransponder(s), std::to_string(100 + (s - 1) % 5 + 1)) << s;
  // Channel rows on the clipboard are not pasted into the transponder table.
  tables.CopyRows(TableKind::Channels, 1, 1);
  tables.PasteTransponders(1);
  EXPECT_EQ(T(1, kTransponderTrsp), "101");
}

TEST_F(TableEditing, CutIsCopyThenDelete) {
  tables.CutRows(TableKind::Channels, 1, 2);
  EXPECT_EQ(C(1, kName), "3");
  // The slot is counted after the cut has closed the gap, so the rows go in behind "6", which
  // stands in slot 4 by then.
  tables.PasteChannels(5);
  EXPECT_EQ(Order(8), (V{"3", "4", "5", "6", "1", "2", "7", "8"}));
}

TEST_F(TableEditing, DraggingRows) {
  tables.ChannelRowDragged(2, 5);
  EXPECT_EQ(Order(6), (V{"1", "3", "4", "5", "2", "6"}));
  // Dragging back from the landing slot is the exact inverse, which restores the order the
  // transponder part below starts from.
  tables.ChannelRowDragged(5, 2);
  EXPECT_EQ(Order(6), (V{"1", "2", "3", "4", "5", "6"}));

  std::vector<std::string> before;
  for (int s = 1; s <= 9; ++s) before.push_back(C(s, kChannelTrsp));
  tables.TransponderRowDragged(5, 2);
  EXPECT_EQ(T(2, kTransponderTrsp), "105");
  for (int s = 1; s <= 9; ++s) {
    std::string expected = before[std::size_t(s - 1)];
    // Row 5 lands on 2 and pushes 2 to 4 down by one, while 1 stays. The references are single
    // digits, so comparing them as text gives numeric order.
    if (expected == "5") expected = "2";
    else if (expected >= "2" && expected <= "4") expected = std::to_string(std::stoi(expected) + 1);
    EXPECT_EQ(C(s, kChannelTrsp), expected) << s;
  }
}

TEST_F(TableEditing, RowColoursTravelWithDraggedRows) {
  tables.SetChannelField(1, kVpid, "65535");
  // Setting the field is followed by an explicit recolouring. The drag must then carry that colour
  // to slot 3 and leave slot 1 with the colour of the row that moved up.
  tables.RecolourChannel(1);
  tables.ChannelRowDragged(1, 3);
  EXPECT_EQ(tables.Channel(3).colour, kRowRadio);
  EXPECT_EQ(tables.Channel(1).colour, kRowService);
}

TEST_F(TableEditing, StatusFlagsAndEncryption) {
  tables.SetChannelField(1, kSta, "00");
  tables.SetChannelField(2, kSta, "05");
  // The active flag is bit 04: 00 becomes 04, and 05 already has it and stays.
  tables.SetStatusFlag(kStatusActive, true, 1, 2);
  EXPECT_EQ(C(1, kSta), "04");
  EXPECT_EQ(C(2, kSta), "05");
  // The parental flag is bit 01, so clearing it turns 05 into 04 without touching the active bit.
  tables.SetStatusFlag(kStatusParental, false, 1, 2);
  EXPECT_EQ(C(2, kSta), "04");
  tables.SetChannelField(3, kSta, "31");
  // The encryption number replaces the high hex digit of STA and keeps the low one: 31 with 10
  // gives A1, and with 0 gives 01.
  tables.SetEncryption(10, 3, 3);
  EXPECT_EQ(C(3, kSta), "A1");
  tables.SetEncryption(0, 3, 3);
  EXPECT_EQ(C(3, kSta), "01");
}

}  // namespace
}  // namespace tevarro::testing
