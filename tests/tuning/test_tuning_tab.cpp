// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "shell/file_dialogs.h"
#include "shell/message_catalogue.h"
#include "shell/work_tabs.h"
#include "sim/demo_tables.h"
#include "table_fixtures.h"
#include "tuning/channel_dialog.h"
#include "tuning/channel_search_dialog.h"
#include "tuning/transponder_dialog.h"
#include "tuning/table_export.h"
#include "tuning/tuning_tab.h"

namespace tevarro::testing {
namespace {

// Drives the tuning tab and its dialog models over a demo table image, with fake dialogs that
// record what is shown. The tests go from loading and the enabling of commands through moves,
// status keys, exports and saves to the channel and transponder dialogs, the name search and the
// boxes beside the grids. Nearly all load the image first, because the slots, names and
// frequencies they expect come from it. The tab, the dialog models and the export work on the same
// tables, so an edit made through one is checked through another.
struct TuningTabTest : TuningTabFixture {
  int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
};

TEST_F(TuningTabTest, LoadingAFileWithoutChannelTableBlanksEverything) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  // The file opens and reads well but holds no table, which is a different case from a file that
  // cannot be opened.
  WriteFileBytes(dir.path() / "empty.bin", std::string(0x20000, '\0'));
  EXPECT_FALSE(tab.LoadFile(dir.str() + "empty.bin", kLoadFlashFilter));
  EXPECT_EQ(dialogs.LastText(), catalogue.Text(Key::NoChannelTable));
  EXPECT_EQ(C(1, kName), "");
  EXPECT_EQ(C(1, kSid), "");
  EXPECT_EQ(T(1, kFrec), "");
  EXPECT_EQ(tables.Channel(1).colour, kRowWhite);
  auto s = tab.States(TableKind::Channels);
  // Only reading another file stays possible, since the other commands need rows to work on.
  EXPECT_FALSE(s.save || s.move || s.erase || s.edit || s.search || s.copy || s.cut || s.paste || s.append ||
               s.status_box);
  EXPECT_TRUE(s.read_file);
  EXPECT_TRUE(work_tabs.Enabled());
}

TEST_F(TuningTabTest, AFileThatCannotBeOpenedKeepsThePreviousTables) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  // The result is true although nothing was read. It is false for the image without a channel
  // table, where the old rows are blanked; here they stay.
  EXPECT_TRUE(tab.LoadFile(dir.str() + "missing.bin", kLoadFlashFilter));
  EXPECT_EQ(dialogs.LastText(), catalogue.Text(Key::FileInUse));
  EXPECT_EQ(C(1, kName), "Canal Uno");
}

TEST_F(TuningTabTest, SameBytesAsARamTable) {
  // The path is the one the flash tests use: the filter picked in the dialog, not the contents,
  // decides that this is a RAM table.
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadRamFilter));
  EXPECT_TRUE(tables.image.RamTableMode);
  EXPECT_EQ(tables.channel_position_text, "RAM");
  EXPECT_EQ(tables.transponder_position_text, "");
  EXPECT_EQ(C(1, kChannelSat), "");
  auto s = tab.States(TableKind::Transponders);
  EXPECT_FALSE(s.transponder_page);
  // A RAM table brings channels only, so asking for the transponder page sends the user back to
  // the channels.
  EXPECT_TRUE(s.force_channel_page);
  EXPECT_FALSE(s.append);
  EXPECT_TRUE(s.save && s.move && s.copy && s.status_box && s.search);
  EXPECT_TRUE(tab.SummaryFor(1).blank);
}

TEST_F(TuningTabTest, EnablingRulesFollowThePageAndTheClipboard) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  EXPECT_FALSE(tab.States(TableKind::Transponders).search);
  EXPECT_TRUE(tab.States(TableKind::Channels).search);
  EXPECT_FALSE(tab.States(TableKind::Channels).paste);
  // The clipboard holds rows of one kind at a time. Paste is offered only on the page they came
  // from, and copying channels afterwards turns it off for transponders.
  tables.CopyRows(TableKind::Transponders, 1, 1);
  EXPECT_TRUE(tab.States(TableKind::Transponders).paste);
  EXPECT_FALSE(tab.States(TableKind::Channels).paste);
  tables.CopyRows(TableKind::Channels, 1, 1);
  EXPECT_FALSE(tab.States(TableKind::Transponders).paste);
  EXPECT_TRUE(tab.States(TableKind::Channels).paste);
}

TEST_F(TuningTabTest, DestinationField) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  // The arguments are the old text and the new one. Letters are dropped, so "1a2" becomes "12",
  // and an emptied field becomes "1".
  EXPECT_EQ(tab.EditDestination("1", "1a2"), "12");
  EXPECT_EQ(tab.EditDestination("12", ""), "1");
  EXPECT_EQ(tab.EditDestination("123", "1234"), "123");  // 3 digits while there are 999 slots
  // The range is checked on leaving the field, because it depends on the page: 150 is past the
  // last transponder but is a valid channel slot.
  EXPECT_EQ(tab.LeaveDestination("150", TableKind::Transponders), "1");
  EXPECT_EQ(tab.LeaveDestination("150", TableKind::Channels), "150");
  // Move checks the destination itself and writes the corrected value back through the argument:
  // 1500 is beyond slot 999, so row 2 goes to slot 1.
  std::string destination = "1500";
  tab.Move(TableKind::Channels, 2, 2, destination);
  EXPECT_EQ(destination, "1");
  EXPECT_EQ(C(1, kName), "Canal Dos");
}

TEST_F(TuningTabTest, SummaryAndStatusBox) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  // The argument is a channel slot; the summary describes the transponder that the channel's TRSP
  // field names.
  auto s = tab.SummaryFor(3);  // transponder 1: 11362 H, low band
  EXPECT_FALSE(s.blank);
  EXPECT_EQ(s.frequency, "11362000");
  EXPECT_EQ(s.polarity, "H");
  EXPECT_EQ(s.symbol_rate, "22000");
  EXPECT_EQ(s.fec, "3/4");
  EXPECT_EQ(s.number, "1");
  EXPECT_EQ(tab.SummaryFor(19).frequency, "11778000");  // transponder 3: high band, 22 kHz on
  // TRSP "0" names no transponder, so the summary goes blank instead of keeping the last values.
  tables.SetChannelField(3, kChannelTrsp, "0");
  EXPECT_TRUE(tab.SummaryFor(3).blank);
  EXPECT_EQ(tab.SummaryFor(3).frequency, "");
  // The high hex digit of STA is the encryption code and the low one holds the flags. In A5, code
  // 10 is shown as choice 5, and the flags 5 are 4 + 1, parental and active, without the 2 of
  // favourite.
  auto status = tab.StatusFor(11);  // A5: Viaccess, active, parental
  EXPECT_TRUE(status.active && status.parental);
  EXPECT_FALSE(status.favourite || status.unknown);
  EXPECT_EQ(status.encryption_choice, 5);
  // A code without a name falls back to choice 0.
  tables.SetChannelField(11, kSta, "C4");  // code 12 has no name
  EXPECT_EQ(tab.StatusFor(11).encryption_choice, 0);
}

TEST_F(TuningTabTest, ChannelKeys) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  // The key acts on the whole range of rows, here 1 to 2.
  EXPECT_EQ(tab.ChannelKey('5', 1, 2), KeyResult::Done);
  EXPECT_EQ(C(1, kSta), "A6");
  // This key clears the encryption digit and leaves the flags digit: A6 becomes 06.
  EXPECT_EQ(tab.ChannelKey('6', 1, 1), KeyResult::Done);
  EXPECT_EQ(C(1, kSta), "06");
  EXPECT_EQ(tab.ChannelKey(13, 1, 1), KeyResult::OpenDialog);
  // 8 is the backspace character. It deletes the row and the rows below move up, so slot 1 now
  // holds the former second channel.
  EXPECT_EQ(tab.ChannelKey(8, 1, 1), KeyResult::Done);
  EXPECT_EQ(C(1, kName), "Canal Dos");
  EXPECT_EQ(tab.ChannelKey('x', 1, 1), KeyResult::Ignored);
}

TEST_F(TuningTabTest, TextAndHtmlExports) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  std::string text = ExportGridText(tables, TableKind::Channels, catalogue);
  // One header line and 999 slots make 1000 lines, and 11 tabs in each make 11000.
  EXPECT_EQ(Lines(text), 1000);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 11000);
  // The text opens with a tab because the column of slot numbers has an empty heading.
  EXPECT_EQ(text.substr(0, 8), "\tNOMBRE\t");
  EXPECT_NE(text.find("\r\n11\tTelecine Estreno\t2\t201\t512\t"), std::string::npos);
  ASSERT_TRUE(tab.SaveFile(dir.str() + "t.htm", kSaveHtmlFilter, TableKind::Channels));
  std::string html = ReadFileBytes(dir.path() / "t.htm");
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(html.rfind("<table bgcolor=#FFFFFF>", 0), 0u);
  // BFD0F5 is 191, 208, 245, the colour of a radio row: the export carries the grid's row colours
  // into the cells.
  EXPECT_NE(html.find("<td align=center bgcolor=#BFD0F5>\r\nRadio Centro"), std::string::npos);
  EXPECT_NE(html.find("<th align=center bgcolor=#F0F0F0>\r\nNOMBRE"), std::string::npos);
  // The input bytes are Windows-1252, where F1 is ñ and A0 the no-break space; both leave as named
  // entities, so the page does not depend on a character set.
  EXPECT_EQ(HtmlEscape("A&B <C> \xF1\xA0"), "A&amp;B &lt;C&gt; &ntilde;&nbsp;");
  EXPECT_EQ(html.substr(html.size() - 10), "</table>\r\n");
}

TEST_F(TuningTabTest, ASaveThatCannotBeWrittenIsReportedAndKeepsTheOldFile) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  EXPECT_FALSE(tab.SaveFile(dir.str() + "no/such/folder/t.bin", 1, TableKind::Channels));
  EXPECT_EQ(dialogs.shown.back().kind, "error");
  EXPECT_NE(dialogs.LastText().find("t.bin"), std::string::npos);
  // A folder that refuses new files: the existing file is left as it was.
  auto locked = dir.path() / "locked";
  std::filesystem::create_directory(locked);
  WriteFileBytes(locked / "old.txt", "precious");
  ::chmod(locked.c_str(), 0555);
  // Root passes permission checks, so the case runs only where the folder really refuses writing.
  // The old file itself is still writable: the save must fail because it cannot create a new file
  // beside it, not open the old one and cut it short.
  if (::access(locked.c_str(), W_OK) != 0) {  // not running as root
    EXPECT_FALSE(tab.SaveFile((locked / "old.txt").string(), kSaveTextFilter, TableKind::Channels));
    EXPECT_EQ(ReadFileBytes(locked / "old.txt"), "precious");
  }
  ::chmod(locked.c_str(), 0755);
  EXPECT_TRUE(work_tabs.Enabled());
}

TEST_F(TuningTabTest, LoadAndSaveThroughTheDialogs) {
  // The answer has to be in place before the command runs, since the fake dialog returns it at
  // once.
  dialogs.next_open = FileChoice{demo_path, kLoadFlashFilter};
  tab.ReadFileCommand();
  EXPECT_EQ(dialogs.last_filter, catalogue.Text(Key::TableImageFilter));
  EXPECT_EQ(C(2, kName), "Canal Dos");
  dialogs.next_save = FileChoice{dir.str() + "out.txt", kSaveTextFilter};
  tab.SaveCommand(TableKind::Transponders);
  // The catalogue's list, with the CSV export after its entries.
  EXPECT_EQ(dialogs.last_filter, catalogue.Text(Key::TableSaveFilter) + "|Archivo CSV (CSV)|*.csv");
  // The header line and 99 transponders.
  EXPECT_EQ(Lines(ReadFileBytes(dir.path() / "out.txt")), 100);
}

// ---- The dialogs ----

TEST_F(TuningTabTest, ChannelDialogFillsListsAndWritesBack) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  ChannelDialogModel form2(tables, tab);
  form2.Open(11);
  EXPECT_EQ(form2.texts[0], "Telecine Estreno");
  // These are the slots that share transponder 2 with channel 11.
  EXPECT_EQ(form2.listed_channels, (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(form2.frequency, "11597000");
  EXPECT_EQ(form2.polarisation, "V");
  EXPECT_EQ(form2.encryption_choice, 5);
  // The first argument is the field's number, and the value for an emptied field depends on it:
  // 65535 for field 2, but 1 for field 1, the transponder.
  EXPECT_EQ(form2.Edit(2, "201", ""), "65535");
  // A number that is too large is lowered to the limit here, while the transponder 150 further
  // down goes back to 1.
  EXPECT_EQ(form2.Leave(2, "70000"), "65535");
  EXPECT_EQ(form2.Edit(1, "2", "2x"), "2");
  EXPECT_EQ(form2.Edit(1, "2", ""), "1");
  EXPECT_EQ(form2.Leave(1, "150"), "1");
  form2.texts[0] = "Telecine";
  // This value is what makes the row a radio row, as the colour check after Ok shows.
  form2.texts[3] = "65535";
  form2.favourite = true;
  form2.encryption_choice = 2;  // Nagravision
  form2.Ok();
  EXPECT_EQ(C(11, kName), "Telecine");
  // Choice 2 is stored as code 4, and favourite adds 2 to the flags 5 the channel already had,
  // giving 47.
  EXPECT_EQ(C(11, kSta), "47");
  EXPECT_EQ(tables.Channel(11).colour, kRowRadio);

  form2.Open(49);  // an empty slot: TRSP "0"
  EXPECT_EQ(form2.frequency, "");
  // Empty slots all hold TRSP "0" and so count as one group: slots 49 to 999, 951 of them.
  EXPECT_EQ(form2.listed_channels.size(), 999u - 48u);
}

TEST_F(TuningTabTest, TransponderDialogHoldsTheFrequencyInRange) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  TransponderDialogModel form3(tables, tab);
  form3.Open(2);  // 22 kHz off: LNB low 9750
  // The tuner frequency is the transponder's less the LNB's: 11597000 - 9750000 = 1847000.
  EXPECT_EQ(form3.tuner_frequency, "1847000");
  EXPECT_EQ(form3.transponder_frequency, "11597000");
  // Leaving the field forces the value into 1950000 to 2950000 and recomputes the other one:
  // 9750000 + 1950000 = 11700000. Opening does not do this, as the 1847000 above lies below the
  // range.
  EXPECT_EQ(form3.LeaveTuner("1000000"), "1950000");
  EXPECT_EQ(form3.transponder_frequency, "11700000");
  EXPECT_EQ(form3.LeaveTuner("3000000"), "2950000");
  EXPECT_EQ(form3.transponder_frequency, "12700000");
  // Digits and the first comma stay; the second comma and the letter go.
  EXPECT_EQ(form3.EditTuner("1", "12,3,4a"), "12,34");
  EXPECT_EQ(form3.EditTuner("1", ""), "1");
  EXPECT_EQ(form3.EditChannels("8", "888"), "8");
  EXPECT_EQ(form3.LeaveChannels("300"), "255");
  EXPECT_EQ(form3.EditTransponderId("1002", "10025"), "1002");  // opened longer than typing allows
  EXPECT_EQ(form3.LeaveId("70000"), "65535");
  EXPECT_EQ(form3.listed_channels.size(), 8u);
  form3.satellite_b = true;
  // Typed with a comma, the value is stored with the point that the table uses here.
  form3.tuner_frequency = "1950000,5";
  // The result depends on the slot passed in: true for 11, which is on this transponder, false for
  // 1, which is not.
  EXPECT_FALSE(form3.Ok(1));
  EXPECT_TRUE(form3.Ok(11));
  EXPECT_EQ(T(2, kTransponderSat), "Hispasat");
  EXPECT_EQ(T(2, kFrec), "1950000.5");
  // The satellite belongs to the transponder, so changing it must also refresh that column in its
  // channels; slot 10 is on another one and keeps its own.
  for (int s = 11; s <= 18; ++s) EXPECT_EQ(C(s, kChannelSat), "Hispasat");
  EXPECT_EQ(C(10, kChannelSat), "Astra");

  form3.Open(50);
  // A transponder without channels lists a single 0, which is no valid slot.
  EXPECT_EQ(form3.listed_channels, (std::vector<int>{0}));
}

TEST_F(TuningTabTest, DialogListColumns) {
  auto c = DialogListColumnWidths(406);
  EXPECT_EQ(c[0], 20);
  EXPECT_EQ(c[1], 86);
  EXPECT_EQ(c[2], 31);
  EXPECT_EQ(c[9], 23);
  int sum = 0;
  for (int w : c) sum += w;
  // The widths must add up to exactly 375, with nothing lost or gained in rounding.
  EXPECT_EQ(sum, 406 - 31);
}

TEST_F(TuningTabTest, SearchFoldsLettersAndStopsAtTheEnd) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  tables.SetChannelField(50, kName, "Mi Canal");
  tables.SetChannelField(51, kName, "CANALES");
  tables.SetChannelField(999, kName, "zzz fin");
  // The last argument is the slot before the first one examined, so 49 can find slot 50 and 50
  // goes on to 51. The text may stand anywhere in the name, in upper or lower case.
  EXPECT_EQ(FindChannelByName(tables, "canal", 49), 50);
  EXPECT_EQ(FindChannelByName(tables, "canal", 50), 51);
  EXPECT_EQ(FindChannelByName(tables, "FIN", 51), 999);
  EXPECT_EQ(FindChannelByName(tables, "canal uno", 1), 0);  // does not wrap round to slot 1
  // 0 means not found, which is unambiguous because slots count from 1.
  EXPECT_EQ(FindChannelByName(tables, "", 0), 0);
}

// The search of the search window, as the tab runs it: from the selection on, the selection and
// the boxes beside the grids following what it finds.
TEST_F(TuningTabTest, SearchStartsAfterTheSelectionAndMovesItToWhatItFinds) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  tables.SetChannelField(50, kName, "Mi Canal");
  tables.SetChannelField(51, kName, "CANALES");
  struct Case {
    int selected;  // 0: nothing selected, the search starts at slot 1
    const char* text;
    int found;
  };
  const Case cases[] = {
      {0, "canal uno", 1}, {49, "canal", 50}, {50, "canal", 51},
      {51, "canal uno", 0},  // does not wrap round to slot 1
      {1, "", 0},            // an empty text searches nothing and says nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.selected));
    // Taking the selection empties it, so a request left by the previous case cannot pass for this
    // one's result.
    tab.TakeSelection();
    tab.SelectChannels(c.selected == 0 ? 1 : c.selected, c.selected != 0);
    const std::size_t shown = dialogs.shown.size();
    EXPECT_EQ(tab.Search(c.text), c.found);
    const auto selection = tab.TakeSelection();
    if (c.found > 0) {
      ASSERT_TRUE(selection.has_value());
      EXPECT_EQ(selection->first, c.found);
      EXPECT_EQ(tab.summary().slot, c.found);
      EXPECT_EQ(dialogs.shown.size(), shown);
    } else {
      EXPECT_FALSE(selection.has_value());
      // A failed search adds one message, except for the empty text, which adds none.
      EXPECT_EQ(dialogs.shown.size(), shown + (*c.text != '\0' ? 1u : 0u));
    }
  }
  // The last case shows nothing, so this is still the message of the search before it.
  EXPECT_EQ(dialogs.LastText(), catalogue.Text(Key::NoChannelOfThatName));
}

// The boxes beside the grids describe the selected channel whatever changed under it: the page
// only draws them when the tab says they changed.
TEST_F(TuningTabTest, TheBoxesFollowTheSelectedChannelAndEveryChangeUnderIt) {
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadFlashFilter));
  int redraws = 0;
  // Connected before the first selection, so that selection is counted as one redraw.
  tab.summary_changed.Connect([&] { ++redraws; });
  tab.SelectChannels(3, true);
  EXPECT_EQ(tab.summary().transponder, tab.SummaryFor(3));
  ASSERT_TRUE(tab.summary().status.has_value());
  EXPECT_EQ(*tab.summary().status, tab.StatusFor(3));
  EXPECT_EQ(redraws, 1);
  tab.SelectChannels(3, true);
  EXPECT_EQ(redraws, 1) << "nothing changed, nothing to draw";

  // A dialog's "Ok" edits the selected channel: its transponder, then its flags.
  tab.RecordEdit([&] { tables.SetChannelField(3, kChannelTrsp, "3"); });
  // Channel 3 is now on transponder 3, the one channel 19 uses, so both show the same frequency.
  EXPECT_EQ(tab.summary().transponder.frequency, tab.SummaryFor(19).frequency);
  tab.SetEncryption(10, 3, 3);
  // Code 10 appears as choice 5 in the list.
  EXPECT_EQ(tab.summary().status->encryption_choice, 5);
  // A transponder edited on the other page, under the channel shown.
  tables.SetTransponderField(3, kPol, "V");
  EXPECT_EQ(tab.summary().transponder.polarity, "V");

  // A move takes the selection, and the boxes, with the moved rows.
  const TransponderSummary moved = tab.SummaryFor(3);
  std::string destination = "10";
  // The expected summary was taken before the move, because afterwards another row sits in slot 3.
  tab.Move(TableKind::Channels, 3, 3, destination);
  EXPECT_EQ(tab.summary().slot, 10);
  EXPECT_EQ(tab.summary().transponder, moved);
  // A delete under the selection: what now sits in the slot.
  tab.Delete(TableKind::Channels, 10, 10);
  EXPECT_EQ(tab.summary().transponder, tab.SummaryFor(10));

  // A RAM table has no transponders: the summary is blank, the status box still the channel's.
  ASSERT_TRUE(tab.LoadFile(demo_path, kLoadRamFilter));
  EXPECT_TRUE(tab.summary().transponder.blank);
  // The selection made by the move, slot 10, outlives the loading of a new table.
  EXPECT_EQ(*tab.summary().status, tab.StatusFor(10));
  // A slot beyond the table leaves the status box as it was rather than showing another's flags.
  const StatusBoxState before = *tab.summary().status;
  tab.SelectChannels(5000, true);
  EXPECT_EQ(*tab.summary().status, before);
}

}  // namespace
}  // namespace tevarro::testing
