// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the table editing commands, the selection after moves, reordering by a column,
// and the CSV export and import.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/file_dialogs.h"
#include "shell/message_catalogue.h"
#include "shell/work_tabs.h"
#include "sim/demo_tables.h"
#include "table_fixtures.h"
#include "tuning/table_csv.h"
#include "tuning/table_records.h"
#include "tuning/tuning_tab.h"

namespace tevarro::testing {
namespace {

struct HistoryTest : TuningTabFixture {
  HistoryTest() { EXPECT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter)); }
  std::vector<TableRow> All(TableKind kind) {
    std::vector<TableRow> rows;
    for (int s = 1; s <= tables.SlotCount(kind); ++s) rows.push_back(tables.Row(kind, s));
    return rows;
  }
  // The used slots are those of before; the slots after them are free. What the image held in
  // its free slots (left over from older tables) is no channel and does not travel through a CSV.
  void ExpectSameUsedSlots(TableKind kind, const std::vector<TableRow>& before) {
    const int used = tables.LastUsedSlot(kind);
    const auto now = All(kind);
    EXPECT_TRUE(std::equal(now.begin(), now.begin() + used, before.begin()));
    for (int s = used + 1; s <= static_cast<int>(before.size()); ++s) EXPECT_FALSE(tables.SlotUsed(kind, s)) << s;
  }
};

TEST_F(HistoryTest, EveryEditingCommandUndoesAndRedoes) {
  const auto channels = All(TableKind::Channels);
  const auto transponders = All(TableKind::Transponders);
  std::string destination = "2";
  dialogs.clipboard.clear();
  // Each command, then: undo gives back the original tables, redo the edited ones.
  const std::vector<std::function<void()>> commands = {
      [&] { tab.Move(TableKind::Channels, 6, 7, destination); },
      [&] { tab.Move(TableKind::Transponders, 3, 3, destination); },
      [&] { tab.Delete(TableKind::Channels, 1, 3); },
      [&] { tab.Delete(TableKind::Transponders, 2, 2); },
      [&] { tab.Drag(TableKind::Channels, 2, 5); },
      [&] { tab.Drag(TableKind::Transponders, 4, 1); },
      [&] { tab.Cut(TableKind::Channels, 4, 4); },
      [&] {
        tables.CopyRows(TableKind::Channels, 1, 2);
        tab.Paste(TableKind::Channels, 10);
      },
      [&] { tab.SetStatusFlag(kStatusParental, true, 1, 5); },
      [&] { tab.SetEncryption(10, 2, 2); },
      [&] { tab.SortChannels(ChannelSortKey::Name); },
      [&] { tab.RecordEdit([&] { tables.SetChannelField(3, kName, "Nuevo"); }); },
      [&] { tab.ChannelKey(8, 1, 1); },
  };
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(i);
    commands[i]();
    const auto edited_channels = All(TableKind::Channels);
    const auto edited_transponders = All(TableKind::Transponders);
    ASSERT_TRUE(edited_channels != channels || edited_transponders != transponders);
    ASSERT_TRUE(tab.Undo());
    EXPECT_EQ(All(TableKind::Channels), channels);
    EXPECT_EQ(All(TableKind::Transponders), transponders);
    ASSERT_TRUE(tab.Redo());
    EXPECT_EQ(All(TableKind::Channels), edited_channels);
    EXPECT_EQ(All(TableKind::Transponders), edited_transponders);
    ASSERT_TRUE(tab.Undo());
  }
  EXPECT_FALSE(tab.Undo());
  EXPECT_FALSE(tab.history().CanUndo());
}

TEST_F(HistoryTest, KeysUndoAndRedoAndANewEditDropsTheRedo) {
  tab.ChannelKey('5', 1, 1);
  EXPECT_EQ(C(1, kSta), "A6");
  tab.ChannelKey(26, 1, 1);
  EXPECT_EQ(C(1, kSta), "06");
  tab.ChannelKey(25, 1, 1);
  EXPECT_EQ(C(1, kSta), "A6");
  tab.ChannelKey(26, 1, 1);
  tab.SetEncryption(2, 1, 1);  // a new step: the undone one is gone
  EXPECT_FALSE(tab.history().CanRedo());
  // A command that changes nothing leaves no step behind.
  tab.SetEncryption(2, 1, 1);
  EXPECT_TRUE(tab.Undo());
  EXPECT_EQ(C(1, kSta), "06");
  EXPECT_FALSE(tab.history().CanUndo());
}

TEST_F(HistoryTest, UndoReachesAcrossASaveAndTheSavedStateIsKnown) {
  EXPECT_FALSE(tab.history().Modified());
  tab.SetStatusFlag(kStatusParental, true, 1, 1);
  EXPECT_TRUE(tab.history().Modified());
  const std::string saved = dir.str() + "saved.bin";
  ASSERT_TRUE(tab.SaveFile(saved, 1, TableKind::Channels));
  EXPECT_FALSE(tab.history().Modified());
  EXPECT_EQ(C(1, kSta), "07");
  ASSERT_TRUE(tab.Undo());
  EXPECT_EQ(C(1, kSta), "06");
  EXPECT_TRUE(tab.history().Modified());
  ASSERT_TRUE(tab.Redo());
  EXPECT_FALSE(tab.history().Modified());
  // The file holds what was saved; loading it starts a new history.
  ASSERT_TRUE(tab.LoadFile(saved, kLoadFlashFilter));
  EXPECT_EQ(C(1, kSta), "07");
  EXPECT_FALSE(tab.history().CanUndo());
}

TEST_F(HistoryTest, StepsChangedBehindTheHistoryAreNotUndone) {
  tab.SetEncryption(10, 1, 1);
  tables.SetChannelField(1, kSta, "FF");  // not through the history
  EXPECT_FALSE(tab.Undo());
  EXPECT_EQ(C(1, kSta), "FF");
  EXPECT_FALSE(tab.history().CanUndo());
  // A step on slots that a smaller number of slots took away cannot be undone either.
  tab.SetEncryption(10, 600, 600);
  tables.ChannelCountChanged(501);
  EXPECT_FALSE(tab.Undo());
}

TEST_F(HistoryTest, TheHistoryKeepsItsDepth) {
  for (std::size_t i = 0; i < TableHistory::kDepth + 5; ++i) tab.SetEncryption(i % 2 ? 2 : 4, 1, 1);
  std::size_t undone = 0;
  while (tab.Undo()) ++undone;
  EXPECT_EQ(undone, TableHistory::kDepth);
}

TEST_F(HistoryTest, TheSelectionFollowsMovedRows) {
  struct Case {
    int first, last, destination, landed_first, landed_last;
  } cases[] = {
      {6, 7, 2, 2, 3},        // up
      {2, 3, 5, 5, 6},        // down
      {2, 4, 999, 997, 999},  // held inside the table
      {4, 4, 4, 4, 4},        // onto itself
  };
  for (const auto& c : cases) {
    std::string destination = std::to_string(c.destination);
    tab.Move(TableKind::Channels, c.first, c.last, destination);
    auto range = tab.TakeSelection();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, c.landed_first) << c.first << ".." << c.last << " to " << c.destination;
    EXPECT_EQ(range->last, c.landed_last);
    EXPECT_FALSE(tab.TakeSelection());  // taken once
  }
  const std::string name = C(3, kName);
  tab.Drag(TableKind::Channels, 3, 8);
  EXPECT_EQ(C(8, kName), name);
  auto range = tab.TakeSelection();
  ASSERT_TRUE(range);
  EXPECT_EQ(range->first, 8);
  // Undo selects the rows it gave back.
  tab.Undo();
  range = tab.TakeSelection();
  ASSERT_TRUE(range);
  EXPECT_EQ(range->first, 3);
  EXPECT_EQ(range->last, 8);
}

TEST_F(HistoryTest, ReorderingByAColumnKeepsFreeSlotsLastAndIsOneStep) {
  const int used = tables.FirstFreeChannelSlot() - 1;
  ASSERT_GT(used, 20);
  const auto before = All(TableKind::Channels);
  tab.SortChannels(ChannelSortKey::Name);
  EXPECT_EQ(tables.FirstFreeChannelSlot() - 1, used);
  for (int s = 2; s <= used; ++s) {
    std::string a = C(s - 1, kName), b = C(s, kName);
    std::transform(a.begin(), a.end(), a.begin(), ::tolower);
    std::transform(b.begin(), b.end(), b.begin(), ::tolower);
    EXPECT_LE(a, b) << s;
  }
  tab.SortChannels(ChannelSortKey::Sid);
  for (int s = 2; s <= used; ++s) EXPECT_LE(std::stoi(C(s - 1, kSid)), std::stoi(C(s, kSid))) << s;
  tab.SortChannels(ChannelSortKey::Transponder);
  for (int s = 2; s <= used; ++s) {
    EXPECT_LE(std::stoi(C(s - 1, kChannelTrsp)), std::stoi(C(s, kChannelTrsp))) << s;
    // Stable: within a transponder the SID order of the previous sort stays.
    if (C(s - 1, kChannelTrsp) == C(s, kChannelTrsp)) {
      EXPECT_LT(std::stoi(C(s - 1, kSid)), std::stoi(C(s, kSid)));
    }
  }
  // Rows travel with their colours.
  for (int s = 1; s <= used; ++s) EXPECT_EQ(tables.Channel(s).colour, ChannelRowColour(C(s, kVpid), C(s, kApid)));
  tab.Undo();
  tab.Undo();
  tab.Undo();
  EXPECT_EQ(All(TableKind::Channels), before);
}

TEST_F(HistoryTest, ReorderingTheOtherWayReversesTheOrderAndStillKeepsFreeSlotsLast) {
  const int used = tables.FirstFreeChannelSlot() - 1;
  tab.SortChannels(ChannelSortKey::Sid, SortDirection::Descending);
  EXPECT_EQ(tables.FirstFreeChannelSlot() - 1, used);
  for (int s = 2; s <= used; ++s) EXPECT_GE(std::stoi(C(s - 1, kSid)), std::stoi(C(s, kSid))) << s;
  tab.SortChannels(ChannelSortKey::Transponder, SortDirection::Descending);
  for (int s = 2; s <= used; ++s) {
    EXPECT_GE(std::stoi(C(s - 1, kChannelTrsp)), std::stoi(C(s, kChannelTrsp))) << s;
    // Equal rows keep their order either way: within a transponder, the descending SIDs stay.
    if (C(s - 1, kChannelTrsp) == C(s, kChannelTrsp)) {
      EXPECT_GT(std::stoi(C(s - 1, kSid)), std::stoi(C(s, kSid)));
    }
  }
  tab.SortChannels(ChannelSortKey::Name, SortDirection::Descending);
  std::string first = C(1, kName), last = C(used, kName);
  std::transform(first.begin(), first.end(), first.begin(), ::tolower);
  std::transform(last.begin(), last.end(), last.begin(), ::tolower);
  EXPECT_GE(first, last);
}

// A table received over another (a JTAG read) starts a new history: nothing of the old tables
// can be undone over the new ones.
TEST_F(HistoryTest, ATableReceivedOverAnEditedOneClearsTheHistory) {
  tab.Delete(TableKind::Channels, 1, 3);
  ASSERT_TRUE(tab.history().CanUndo());
  const auto image = sim::DemoFlashTableImage();
  ASSERT_FALSE(tab.TakeTableImage(image, false));
  const auto received = All(TableKind::Channels);
  EXPECT_FALSE(tab.history().CanUndo());
  EXPECT_FALSE(tab.Undo());
  EXPECT_EQ(All(TableKind::Channels), received);
}

// ---- CSV ----

// The export holds the used slots (a blank slot between used ones stays, so the rows keep their
// slot numbers); the import takes that and a file of every slot, even one of more slots than the
// table has now, as long as the rows past the table are empty.
TEST_F(HistoryTest, CsvExportWritesTheUsedSlotsAndImportTakesBothShapes) {
  const int used = tables.LastUsedSlot(TableKind::Channels);
  ASSERT_GT(used, 20);
  ASSERT_LT(used, tables.ChannelSlotCount() - 100);
  tables.SetRow(TableKind::Channels, 10, TableRow{EmptyChannelFields(settings.SatA), kRowWhite});
  ASSERT_FALSE(tables.SlotUsed(TableKind::Channels, 10));
  const auto channels = All(TableKind::Channels);
  const std::string csv = ExportGridCsv(tables, TableKind::Channels, catalogue);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), used + 1);
  EXPECT_NE(csv.find("\r\n10,,0,0,0,"), std::string::npos) << "the blank slot keeps its place";
  EXPECT_EQ(csv.find("\r\n" + std::to_string(used + 1) + ","), std::string::npos);

  // The full shape: every slot, and a hundred more empty ones than this table has.
  std::string full = csv;
  for (int s = used + 1; s <= tables.ChannelSlotCount() + 100; ++s)
    full += std::to_string(s) + ",,0,0,0,0,0,0,0,0," + settings.SatA + "\r\n";
  for (const std::string& text : {csv, full}) {
    const std::string path = dir.str() + "shape.csv";
    WriteFileBytes(path, text);
    tab.Delete(TableKind::Channels, 1, 12);
    ASSERT_TRUE(tab.ImportCsvFile(path, TableKind::Channels)) << dialogs.LastText();
    ExpectSameUsedSlots(TableKind::Channels, channels);
    EXPECT_EQ(C(10, kName), "");
  }
}

TEST_F(HistoryTest, CsvWithQuotesAndCommasInNamesRoundTrips) {
  tables.SetChannelField(1, kName, "Uno, \"el\" mejor");
  tables.SetChannelField(2, kName, " Espacio");
  tables.SetChannelField(3, kName, "Ni\xC3\xB1os");  // UTF-8 in memory
  const auto channels = All(TableKind::Channels);
  const auto transponders = All(TableKind::Transponders);
  const std::string csv = ExportGridCsv(tables, TableKind::Channels, catalogue);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), ",NOMBRE,TRSP,SID,VPID,APID,VECM,AECM,PCR,STA,SAT");
  EXPECT_NE(csv.find("\r\n1,\"Uno, \"\"el\"\" mejor\",1,"), std::string::npos);
  EXPECT_NE(csv.find("\r\n2,\" Espacio\","), std::string::npos);
  EXPECT_NE(csv.find("\r\n3,Ni\xC3\xB1os,"), std::string::npos);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), tables.LastUsedSlot(TableKind::Channels) + 1);

  const std::string path = dir.str() + "list.csv";
  ASSERT_TRUE(tab.SaveFile(path, tab.CsvSaveFilterIndex(), TableKind::Channels));
  EXPECT_EQ(ReadFileBytes(path), csv);
  tab.Delete(TableKind::Channels, 1, 30);
  ASSERT_TRUE(tab.ImportCsvFile(path, TableKind::Channels));
  ExpectSameUsedSlots(TableKind::Channels, channels);
  EXPECT_EQ(tables.LastUsedSlot(TableKind::Channels), tables.FirstFreeChannelSlot() - 1);
  // The transponder page round trips too.
  const std::string tpt = dir.str() + "tpt.csv";
  ASSERT_TRUE(tab.SaveFile(tpt, tab.CsvSaveFilterIndex(), TableKind::Transponders));
  tab.Delete(TableKind::Transponders, 1, 2);
  ASSERT_TRUE(tab.ImportCsvFile(tpt, TableKind::Transponders));
  ExpectSameUsedSlots(TableKind::Transponders, transponders);
}

TEST_F(HistoryTest, CsvImportFillsSlotsInFileOrderAndIsOneStep) {
  const auto before = All(TableKind::Channels);
  const std::string path = dir.str() + "short.csv";
  // A spreadsheet's file: LF line ends, a BOM, a quoted line break, no blank line needed.
  WriteFileBytes(path,
                 "\xEF\xBB\xBFN,Name,T,S,V,A,VE,AE,P,STA,SAT\n"
                 "9,\"Dos\nlineas\",2,500,10,11,0,0,10,04,Astra\n"
                 "1,Primero,1,501,8191,12,0,0,12,06,Astra\n");
  ASSERT_TRUE(tab.ImportCsvFile(path, TableKind::Channels));
  EXPECT_EQ(C(1, kName), "Dos\nlineas");
  EXPECT_EQ(C(2, kName), "Primero");
  EXPECT_EQ(tables.Channel(2).colour, ChannelRowColour("8191", "12"));
  EXPECT_EQ(tables.FirstFreeChannelSlot(), 3);
  EXPECT_EQ(C(3, kName), "");
  ASSERT_TRUE(tab.Undo());
  EXPECT_EQ(All(TableKind::Channels), before);
}

TEST_F(HistoryTest, BadCsvChangesNothingAndSaysWhy) {
  const auto before = All(TableKind::Channels);
  std::string rows_too_many = ",H,H,H,H,H,H,H,H,H,H\r\n";
  for (int s = 0; s <= tables.ChannelSlotCount(); ++s) rows_too_many += "1,a,1,1,1,1,1,1,1,00,Astra\r\n";
  struct Case {
    std::string text;
    std::string message_part;
  } cases[] = {
      {"", "cabecera"},
      {",H,H,H,H,H,H,H,H,H,H\r\n1,a,1,1\r\n", "La línea 2 del archivo CSV tiene 4 columnas"},
      {",H,H,H,H,H,H,H,H,H,H\r\n1,\"abierta,1,1,1,1,1,1,1,00,Astra\r\n", "línea 2"},
      {",H,H,H,H,H,H,H,H,H,H\r\n1,\xFF\xFE,1,1,1,1,1,1,1,00,Astra\r\n", "UTF-8"},
      {rows_too_many, "1000 filas"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.str() + "bad.csv";
    WriteFileBytes(path, c.text);
    EXPECT_FALSE(tab.ImportCsvFile(path, TableKind::Channels));
    EXPECT_NE(dialogs.LastText().find(c.message_part), std::string::npos) << dialogs.LastText();
    EXPECT_EQ(All(TableKind::Channels), before);
  }
  EXPECT_FALSE(tab.history().CanUndo());
}

}  // namespace
}  // namespace tevarro::testing
