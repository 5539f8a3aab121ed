// SPDX-License-Identifier: GPL-3.0-or-later
// The hex editor's additions: changed-cell marks, undo and redo of edits and of the commands that
// replace cells, comparison with a file, verify differences, go to address and find.
#include <gtest/gtest.h>

#include <optional>

#include "eeprom/eeprom_compare.h"
#include "eeprom/eeprom_editor.h"
#include "eeprom/eeprom_files.h"
#include "shell/file_dialogs.h"
#include "transfer_rig.h"

namespace tevarro::testing {
namespace {

struct EditorTest : ::testing::Test {
  TransferRig rig;
  SharedFileDialogs file_dialogs{rig.dialogs, rig.settings};
  EepromFiles files{rig.image, rig.fields, file_dialogs, rig.dialogs, rig.catalogue};
  EepromEditor editor{EepromEditorDeps{rig.image, rig.fields, files, rig.transfer, file_dialogs, rig.dialogs,
                                       rig.catalogue}};
  TempDir dir;
  EepromImage& image = rig.image;

  void ReadAll() {
    rig.Start(EepromDirection::Read);
    rig.Pump();
    ASSERT_EQ(rig.result().outcome, Outcome::Done);
  }
  std::string SaveBinary(const std::string& name, const EepromImage& from) {
    std::string path = dir.str() + name;
    WriteFileBytes(path, WriteEepromBinary(from));
    return path;
  }
};

TEST_F(EditorTest, CellEditsAreMarkedAndUndoneOneByOne) {
  EXPECT_FALSE(editor.Changed(0x043));
  image.BeginEdit(4, 3);
  editor.CommitCell(4, 3, "ab");
  image.BeginEdit(4, 4);
  editor.CommitCell(4, 4, "G7");  // refused: the cell keeps FF, no step
  image.BeginEdit(4, 5);
  editor.CommitCell(4, 5, "01");
  EXPECT_EQ(image.Cell(0x043), "AB");
  EXPECT_TRUE(editor.Changed(0x043));
  EXPECT_FALSE(editor.Changed(0x044));
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(image.Cell(0x045), "FF");
  EXPECT_EQ(editor.TakeFocus(), 0x045);
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(image.Cell(0x043), "FF");
  EXPECT_FALSE(editor.Changed(0x043));
  EXPECT_FALSE(editor.Undo());
  ASSERT_TRUE(editor.Redo());
  ASSERT_TRUE(editor.Redo());
  EXPECT_EQ(image.Cell(0x045), "01");
  EXPECT_FALSE(editor.Redo());
}

TEST_F(EditorTest, AReceivedReadIsOneStepAndTheNewBaseline) {
  image.BeginEdit(0, 0);
  editor.CommitCell(0, 0, "12");
  const std::string before = image.RowText(0x10);
  ReadAll();
  EXPECT_EQ(image.RowText(0x10), rig.MemoryRow(0x10));
  for (int a = 0; a < EepromImage::kSize; ++a) ASSERT_FALSE(editor.Changed(a)) << a;
  ASSERT_TRUE(editor.Undo());  // the whole read
  EXPECT_EQ(image.RowText(0x10), before);
  EXPECT_EQ(image.Cell(0), "12");
  ASSERT_TRUE(editor.Undo());  // the edit before it
  EXPECT_EQ(image.Cell(0), "FF");
  ASSERT_TRUE(editor.Redo());
  ASSERT_TRUE(editor.Redo());
  EXPECT_EQ(image.RowText(0x7F), rig.MemoryRow(0x7F));
  // A write sends but changes no cell: no step, and the image is the decoder's.
  const std::string read_value = image.Cell(0x011);
  image.BeginEdit(1, 1);
  editor.CommitCell(1, 1, "77");
  EXPECT_TRUE(editor.Changed(0x011));
  rig.Start(EepromDirection::Write);
  rig.Pump();
  EXPECT_FALSE(editor.Changed(0x011));
  EXPECT_EQ(rig.MemoryRow(1).substr(2, 2), "77");
  // Undo gives back the edit, which now differs from what the decoder holds.
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(image.Cell(0x011), read_value);
  EXPECT_TRUE(editor.Changed(0x011));
}

TEST_F(EditorTest, ClearAndLoadAreUndoneAndALoadResetsTheMarks) {
  ReadAll();
  const std::string row = image.RowText(0x06);
  editor.ClearCommand();
  EXPECT_EQ(image.RowText(0x06), std::string(32, 'F'));
  EXPECT_TRUE(editor.Changed(0x069));
  EepromImage other;
  other.SetByte(0x123, 0x42);
  rig.dialogs.next_open = FileChoice{SaveBinary("other.bin", other), 3};
  editor.LoadCommand();
  EXPECT_EQ(image.Cell(0x123), "42");
  EXPECT_FALSE(editor.Changed(0x123));
  ASSERT_TRUE(editor.Undo());  // the load
  EXPECT_EQ(image.Cell(0x123), "FF");
  ASSERT_TRUE(editor.Undo());  // "Borrar"
  EXPECT_EQ(image.RowText(0x06), row);
  // A cancelled load is no step and keeps the baseline.
  editor.LoadCommand();
  EXPECT_TRUE(editor.CanRedo());
}

TEST_F(EditorTest, UndoAcrossASaveKeepsTheHistory) {
  image.BeginEdit(2, 2);
  editor.CommitCell(2, 2, "5A");
  rig.dialogs.next_save = FileChoice{dir.str() + "saved.bin", 3};
  editor.SaveCommand();
  EXPECT_FALSE(editor.Changed(0x022));
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(image.Cell(0x022), "FF");
  EXPECT_TRUE(editor.Changed(0x022));  // differs from the saved file now
  EXPECT_EQ(ReadFileBytes(dir.path() / "saved.bin")[0x022], '\x5A');
}

TEST_F(EditorTest, ChangesMadeElsewhereAreStepsOfTheirOwn) {
  image.BeginEdit(0, 5);
  editor.CommitCell(0, 5, "10");
  // An interpreted field writes two cells; a JTAG read fills a row.
  image.SetCell(0x005, "20");
  image.SetCell(0x006, "21");
  const std::uint8_t row[16] = {1, 2, 3};
  image.FillEepromGrid(row, 0x100, 16);
  ASSERT_TRUE(editor.Undo());  // the field and the fill, as one step
  EXPECT_EQ(image.Cell(0x005), "10");
  EXPECT_EQ(image.Cell(0x006), "FF");
  EXPECT_EQ(image.Cell(0x101), "FF");
  ASSERT_TRUE(editor.Undo());  // the cell edit
  EXPECT_EQ(image.Cell(0x005), "FF");
  ASSERT_TRUE(editor.Redo());
  // New work after an undo: the undone step cannot come back over it.
  image.SetCell(0x007, "33");
  EXPECT_FALSE(editor.Redo());
  EXPECT_EQ(image.Cell(0x005), "10");
  EXPECT_EQ(image.Cell(0x007), "33");
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(image.Cell(0x007), "FF");
}

TEST_F(EditorTest, ComparingWithFilesOfEachFormat) {
  ReadAll();
  EepromImage copy;
  for (int a = 0; a < EepromImage::kSize; ++a) copy.SetCell(a, image.Cell(a));
  copy.SetByte(0x0A3, static_cast<std::uint8_t>(image.ByteAt(0x0A3) ^ 0xFF));
  copy.SetByte(0x0A4, static_cast<std::uint8_t>(image.ByteAt(0x0A4) ^ 0x01));
  copy.SetByte(0x7FF, static_cast<std::uint8_t>(image.ByteAt(0x7FF) ^ 0x80));
  for (auto format : {EepromFileFormat::TevarroText, EepromFileFormat::FendralText, EepromFileFormat::EepromBinary}) {
    const std::string path = dir.str() + "copy" + std::to_string(static_cast<int>(format));
    WriteFileBytes(path, WriteEepromFile(format, copy));
    EepromComparison result;
    Message error;
    ASSERT_TRUE(editor.CompareWithFile(path, format, result, error)) << Render(error, nullptr);
    EXPECT_EQ(result.bytes, 3);
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(result.first_address, 0x0A3);
    EXPECT_TRUE(editor.Differs(0x0A3) && editor.Differs(0x0A4) && editor.Differs(0x7FF));
    EXPECT_FALSE(editor.Differs(0x0A5));
    EXPECT_EQ(editor.TakeFocus(), 0x0A3);
  }
  // Equal, and unreadable: the message of the reader.
  EepromComparison result;
  Message error;
  ASSERT_TRUE(editor.CompareWithFile(SaveBinary("same.bin", image), EepromFileFormat::EepromBinary, result, error));
  EXPECT_EQ(result.bytes, 0);
  EXPECT_FALSE(editor.Differs(0x0A3));
  WriteFileBytes(dir.path() / "short.bin", "x");
  EXPECT_FALSE(editor.CompareWithFile(dir.str() + "short.bin", EepromFileFormat::EepromBinary, result, error));
  EXPECT_TRUE(error.Mentions(Key::WrongFileLength));
  // Through the dialog: the summary names counts and the first address.
  rig.dialogs.next_open = FileChoice{dir.str() + "copy3", 3};
  editor.CompareWithFileCommand();
  EXPECT_EQ(rig.dialogs.LastText(), "3 bytes distintos en 2 filas; el primero en la dirección 0A3. Marcados en el editor.");
}

TEST_F(EditorTest, CompareEepromImagesListsEveryDifference) {
  EepromImage a, b;
  EXPECT_TRUE(CompareEepromImages(a, b).empty());
  b.SetByte(0x7FF, 0x00);
  b.SetCell(0x010, "ZZ");  // a malformed cell is a difference even though it reads as FF
  auto d = CompareEepromImages(a, b);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(DifferenceLines(d), "010\tFF\tFF\n7FF\tFF\t00\n");
  EXPECT_EQ(DifferingRowCount(d), 2);
}

TEST_F(EditorTest, AVerifyMarksTheDifferingCellsAndNamesTheFirstRow) {
  ReadAll();
  image.BeginEdit(0x21, 4);
  editor.CommitCell(0x21, 4, image.Cell(0x214) == "00" ? "01" : "00");
  image.BeginEdit(0x30, 0);
  editor.CommitCell(0x30, 0, image.Cell(0x300) == "00" ? "01" : "00");
  rig.Start(EepromDirection::Verify);
  rig.Pump();
  EXPECT_EQ(editor.VerifiedDifferingRows(), 2);
  EXPECT_EQ(editor.FirstVerifiedDifferingRow(), 0x21);
  EXPECT_TRUE(editor.Differs(0x214));
  EXPECT_FALSE(editor.Differs(0x215));
  EXPECT_TRUE(editor.Differs(0x300));
  EXPECT_EQ(editor.TakeFocus(), 0x210);
  // The cells stay changed: a verify is no write.
  EXPECT_TRUE(editor.Changed(0x214));
}

TEST_F(EditorTest, AddressesAndFindPatterns) {
  struct AddressCase {
    const char* text;
    int value;  // -1: refused
  } addresses[] = {{"0", 0}, {"7ff", 0x7FF}, {" 0A3 ", 0x0A3}, {"0x100", 0x100}, {"800", -1}, {"", -1}, {"G1", -1},
                   {"0001", -1}};
  for (const auto& c : addresses) {
    auto v = EepromEditor::ParseAddress(c.text);
    EXPECT_EQ(v ? *v : -1, c.value) << c.text;
  }
  EXPECT_EQ(EepromEditor::ParseFindPattern("1F a0"), (std::vector<std::uint8_t>{0x1F, 0xA0}));
  EXPECT_EQ(EepromEditor::ParseFindPattern("\"BCT\""), (std::vector<std::uint8_t>{'B', 'C', 'T'}));
  EXPECT_FALSE(EepromEditor::ParseFindPattern("1F A"));
  EXPECT_FALSE(EepromEditor::ParseFindPattern("xyz"));
  EXPECT_FALSE(EepromEditor::ParseFindPattern(""));

  image.FillEepromGrid(reinterpret_cast<const std::uint8_t*>("BCT"), 0x100, 3);
  image.FillEepromGrid(reinterpret_cast<const std::uint8_t*>("BCT"), 0x7FD, 3);
  const auto bct = *EepromEditor::ParseFindPattern("\"BCT\"");
  EXPECT_EQ(editor.Find(bct, 0), 0x100);
  EXPECT_EQ(editor.Find(bct, 0x101), 0x7FD);  // the last possible start
  EXPECT_EQ(editor.Find(bct, 0x7FE), 0x100);  // wraps round
  EXPECT_FALSE(editor.Find({0x12, 0x34}, 0));
}

TEST_F(EditorTest, TheVerifySummarySaysHowManyRowsDifferAndWhereTheFirstIs) {
  ReadAll();
  EXPECT_FALSE(editor.VerifySummary()) << "a read has no summary";
  struct Case {
    std::vector<int> rows_changed;
    std::string text;
    std::optional<int> first_address;
  };
  const Case cases[] = {
      {{}, "Todas las filas verificadas son iguales.", std::nullopt},
      {{0x23}, "1 fila distinta, en la dirección 230.", 0x230},
      {{0x30, 0x21}, "2 filas distintas; la primera en la dirección 210.", 0x210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (int row : c.rows_changed) image.SetCell(row * 16, image.Cell(row * 16) == "00" ? "01" : "00");
    rig.Start(EepromDirection::Verify);
    rig.Pump();
    const auto summary = editor.VerifySummary();
    ASSERT_TRUE(summary);
    EXPECT_EQ(Render(summary->text, nullptr), c.text);
    EXPECT_EQ(summary->differing_rows, static_cast<int>(c.rows_changed.size()));
    EXPECT_EQ(summary->first_address, c.first_address);
    for (int row : c.rows_changed) image.SetRowText(row, rig.MemoryRow(row));
  }
  // A verify cut short by the time-out sums up nothing: its rows were not all compared.
  rig.Start(EepromDirection::Verify);
  rig.Pump(3);
  rig.monitor.faults.no_reply = true;
  rig.Pump();
  rig.reply_timer().Fire();
  EXPECT_FALSE(editor.VerifySummary());
}

TEST_F(EditorTest, FindRemembersItsTextAndGoToSaysWhatAnAddressIs) {
  image.FillEepromGrid(reinterpret_cast<const std::uint8_t*>("BCT"), 0x100, 3);
  image.FillEepromGrid(reinterpret_cast<const std::uint8_t*>("BCT"), 0x400, 3);
  auto found = editor.FindText("\"BCT\"", 0);
  EXPECT_EQ(found.address, 0x100);
  EXPECT_EQ(found.length, 3) << "the whole match is marked, not its first byte";
  EXPECT_TRUE(found.message.empty());
  EXPECT_EQ(editor.find_text(), "\"BCT\"");
  EXPECT_EQ(editor.FindNext(0x101).address, 0x400);
  EXPECT_EQ(editor.FindNext(0x401).address, 0x100) << "round past the end";

  const auto missing = editor.FindText("12 34 56", 0);
  EXPECT_FALSE(missing.address);
  EXPECT_FALSE(missing.error);
  EXPECT_TRUE(missing.message.Mentions(OwnText::FindNotFound));
  const auto bad = editor.FindText("1F A", 0);
  EXPECT_TRUE(bad.error);
  EXPECT_TRUE(bad.message.Mentions(OwnText::FindPrompt));
  EXPECT_EQ(editor.find_text(), "12 34 56") << "a text that is no pattern is not remembered";

  Message error;
  EXPECT_EQ(EepromEditor::GoToAddress("7ff", error), 0x7FF);
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(EepromEditor::GoToAddress("800", error));
  EXPECT_TRUE(error.Mentions(OwnText::BadAddress));
}

// Typing over the grid as in a hex editor: two digits make a byte and move on; the text column
// takes printable characters; each typed byte is one step of the history.
TEST_F(EditorTest, OverwriteTypingChangesTheImageAsTypedAndUndoesByteByByte) {
  EXPECT_EQ(editor.TypeHexDigit(0x7FE, '4'), 0x7FE) << "the high digit stays on its cell";
  EXPECT_EQ(image.Cell(0x7FE), "4F");
  EXPECT_TRUE(editor.AwaitsLowDigit(0x7FE));
  EXPECT_EQ(editor.TypeHexDigit(0x7FE, 'a'), 0x7FF);
  EXPECT_EQ(image.Cell(0x7FE), "4A");
  EXPECT_EQ(editor.TypeHexDigit(0x7FF, '0'), 0x7FF);
  EXPECT_EQ(editor.TypeHexDigit(0x7FF, '1'), 0x7FF) << "the last cell keeps the cursor";
  EXPECT_EQ(image.Cell(0x7FF), "01");
  EXPECT_FALSE(editor.TypeHexDigit(0x010, 'g'));
  EXPECT_EQ(image.Cell(0x010), "FF");

  // A digit typed after the cursor moved starts a new byte.
  editor.TypeHexDigit(0x020, '1');
  editor.ResetTyping();
  editor.TypeHexDigit(0x020, '2');
  EXPECT_EQ(image.Cell(0x020), "2F");

  EXPECT_EQ(editor.TypeCharacter(0x100, U'H'), 0x101);
  EXPECT_EQ(editor.TypeCharacter(0x101, U'i'), 0x102);
  EXPECT_FALSE(editor.TypeCharacter(0x102, U'\u00F1')) << "what the text column cannot show";
  EXPECT_FALSE(editor.TypeCharacter(0x102, U'\t'));
  EXPECT_EQ(image.ByteAt(0x100), 'H');
  EXPECT_EQ(image.ByteAt(0x101), 'i');
  EXPECT_TRUE(editor.Changed(0x101));
  EXPECT_EQ(editor.FindText("\"Hi\"", 0).address, 0x100);

  ASSERT_TRUE(editor.Undo());  // 'i'
  ASSERT_TRUE(editor.Undo());  // 'H'
  EXPECT_EQ(image.Cell(0x100), "FF");
  ASSERT_TRUE(editor.Undo());  // "2" over 0x020
  ASSERT_TRUE(editor.Undo());  // "1" over 0x020, left half-typed
  EXPECT_EQ(image.Cell(0x020), "FF");
  ASSERT_TRUE(editor.Undo());  // "01" at 0x7FF, both digits at once
  EXPECT_EQ(image.Cell(0x7FF), "FF");
  EXPECT_EQ(image.Cell(0x7FE), "4A");
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(image.Cell(0x7FE), "FF");
  EXPECT_FALSE(editor.CanUndo());
}

}  // namespace
}  // namespace tevarro::testing
