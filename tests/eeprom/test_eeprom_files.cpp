// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_files.h"
#include "eeprom/eeprom_image.h"
#include "shell/hex.h"
#include "shell/file_dialogs.h"
#include "shell/message_catalogue.h"
#include "shell/settings.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

using testing::FakeDialogs;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// An image with a different value in every cell, so that a swapped row or column shows.
void FillPattern(EepromImage& image) {
  // Steps of 7 run through all 256 values before one repeats, so neighbours differ by 7 and
  // adjoining rows by hex 70. Adding a / 256 shifts each block of 256 cells by one, since rows 16
  // apart would otherwise be equal: cell 000 holds 00 and cell 100 holds 01.
  for (int a = 0; a < EepromImage::kSize; ++a) image.SetByte(a, static_cast<std::uint8_t>((a * 7 + a / 256) & 0xFF));
}

bool SameImage(const EepromImage& a, const EepromImage& b) {
  for (int r = 0; r < EepromImage::kRows; ++r) {
    if (a.RowText(r) != b.RowText(r)) return false;
  }
  return true;
}

// Gives 43 characters without a line end: %EE=, two row digits, 010, 32 data digits and the two
// checksum digits.
std::string TevarroLine(int row, const std::string& data) {
  return AppendCommandChecksum("%EE=" + IntToHex(static_cast<std::uint64_t>(row), 2) + "010" + data);
}

class Files : public ::testing::Test {
 protected:
  MessageCatalogue t;
  EepromImage source;
  EepromImage image;
  void SetUp() override { FillPattern(source); }
  // Reads content into image and expects the image not to change.
  void ExpectRejected(EepromFileFormat format, const std::string& content, const std::string& message) {
    // The image starts out equal to source, so comparing it with source afterwards shows whether a
    // rejected file left anything behind.
    FillPattern(image);
    auto error = ReadEepromFile(format, content, image);
    // Has to be an ASSERT: the next line reads the optional, which is empty when the file was
    // accepted.
    ASSERT_TRUE(error);
    EXPECT_EQ(Render(*error, t), message);
    EXPECT_TRUE(SameImage(image, source));
  }
};

TEST_F(Files, EveryFormatRoundTrips) {
  // Tevarro text is 128 lines of 43 characters with 127 line ends of two between them: 5504 + 254
  // = 5758. Fendral text is 128 lines of 32 digits, each with its line end: 128 * 34 = 4352. The
  // binary is the 2048 bytes alone.
  const std::size_t sizes[] = {5758, 4352, 2048};
  for (auto format : {EepromFileFormat::TevarroText, EepromFileFormat::FendralText, EepromFileFormat::EepromBinary}) {
    std::string file = WriteEepromFile(format, source);
    EXPECT_EQ(file.size(), sizes[static_cast<int>(format) - 1]);
    EepromImage loaded;
    EXPECT_FALSE(ReadEepromFile(format, file, loaded));
    EXPECT_TRUE(SameImage(loaded, source)) << static_cast<int>(format);
  }
}

TEST_F(Files, TevarroTextLinesAreTheWriteCommands) {
  EepromImage erased;
  std::string file = WriteTevarroText(erased);
  std::string first = file.substr(0, 45);
  EXPECT_EQ(first, "%EE=00010" + std::string(32, 'F') + "F3\r\n");
  EXPECT_NE(file.substr(file.size() - 2), "\r\n") << "the last line has no terminator";
  EXPECT_EQ(file.substr(file.size() - 43, 9), "%EE=7F010");
}

TEST_F(Files, TevarroTextAcceptsOtherLineEndsOrderAndPartialFiles) {
  std::string crlf = WriteTevarroText(source);
  // Two variants of one good file: an extra line end after the last line, and bare line feeds,
  // made by a lambda called on the spot.
  for (const std::string& variant : {crlf + "\r\n", [&] {
         std::string lf;
         for (char c : crlf) if (c != '\r') lf += c;
         return lf;
       }()}) {
    EepromImage loaded;
    EXPECT_FALSE(ReadTevarroText(variant, loaded));
    EXPECT_TRUE(SameImage(loaded, source));
  }
  // One line for row 0x10 changes that row only; a wrong checksum is not checked; the later of
  // two lines for the same row wins; a row beyond 7F changes nothing.
  std::string data = "00112233445566778899AABBCCDDEEFF";
  std::string bad_sum = TevarroLine(0x10, data);
  bad_sum.replace(41, 2, "00");
  std::string file = TevarroLine(0x10, std::string(32, '1')) + "\r\n" + bad_sum + "\r\n" +
                     TevarroLine(0x90, std::string(32, '2'));
  EepromImage loaded;
  EXPECT_FALSE(ReadTevarroText(file, loaded));
  EXPECT_EQ(loaded.RowText(0x10), data);
  // The expected image has row 10 alone changed. Row 90 is 10 with the top bit set, so a reader
  // that masked the row number would have put the twos there.
  EepromImage erased;
  erased.SetRowText(0x10, data);
  EXPECT_TRUE(SameImage(loaded, erased));
}

TEST_F(Files, TevarroTextErrorsNameTheLineAndChangeNothing) {
  std::string good = WriteTevarroText(source);
  auto lines = SplitTextLines(good);
  // n counts from 1, as the error messages do; each line, the last included, gets a line end.
  auto with_line = [&](int n, const std::string& replacement) {
    std::string out;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      out += (i + 1 == n) ? replacement : std::string(lines[static_cast<std::size_t>(i)]);
      out += "\r\n";
    }
    return out;
  };
  std::string line5(lines[4]);
  std::string heading = "¡ Fichero de eeprom erróneo !\n\r";
  ExpectRejected(EepromFileFormat::TevarroText, with_line(5, line5.substr(0, 42)),
                 heading + "La longitud de la línea 5 es incorrecta.");
  std::string query = line5;
  // Turns the write command into a read command of the same length. The message says 7, so the
  // line is counted by its place in the file and not by the row it names.
  query[3] = '?';
  ExpectRejected(EepromFileFormat::TevarroText, with_line(7, query), heading + "El comando de la línea 7 es incorrecto");
  std::string length_field = line5;
  length_field.replace(6, 3, "020");
  ExpectRejected(EepromFileFormat::TevarroText, with_line(1, length_field),
                 heading + "El comando de la línea 1 es incorrecto");
  std::string lower = line5;
  // Character 20 lies in the data, which must be upper-case hex. The bad line is the last of 128,
  // so an unchanged image shows that no row is stored before all the lines have been checked.
  lower[20] = 'a';
  ExpectRejected(EepromFileFormat::TevarroText, with_line(128, lower),
                 heading + "Valor hexadecimal inválido en la línea 128");
  // An empty line in the middle is a line of the wrong length.
  ExpectRejected(EepromFileFormat::TevarroText, std::string(lines[0]) + "\r\n\r\n" + std::string(lines[1]),
                 heading + "La longitud de la línea 2 es incorrecta.");
}

TEST_F(Files, FendralTextStopRules) {
  std::string good = WriteFendralText(source);
  // A row is 32 digits and a two-character line end, so row n starts at n * 34.
  auto rows = [&](int first, int count) { return good.substr(static_cast<std::size_t>(first) * 34, static_cast<std::size_t>(count) * 34); };
  struct Case {
    std::string content;
    int rows_loaded;
  };
  std::string bad_pairs = "0g" + std::string(28, '1') + "ab";
  // Loading stops at the first line that isn't 32 characters long and keeps the rows above it;
  // good rows further down, as in the third case, are not picked up again.
  const Case cases[] = {
      {good, 128},
      {rows(0, 100), 100},                              // ends early
      {rows(0, 5) + "123\r\n" + rows(6, 10), 5},        // a line of another length
      {rows(0, 3) + "  \r\n\r\n   ", 3},                // only blanks left
      {good + good, 128},                               // more than 128 rows
      {[&] { std::string lf; for (char c : rows(0, 9)) if (c != '\r') lf += c; return lf; }(), 9},
  };
  for (const auto& c : cases) {
    EepromImage loaded;
    EXPECT_FALSE(ReadFendralText(c.content, loaded));
    for (int r = 0; r < EepromImage::kRows; ++r) {
      ASSERT_EQ(loaded.RowText(r), r < c.rows_loaded ? source.RowText(r) : std::string(32, 'F'))
          << "row " << r << " of a file loading " << c.rows_loaded;
    }
  }
  // Pairs that are not upper-case hex load as FF.
  EepromImage loaded;
  // The line has its 32 characters, so it is accepted, and just the pairs 0g and ab turn into FF.
  EXPECT_FALSE(ReadFendralText(bad_pairs + "\r\n", loaded));
  EXPECT_EQ(loaded.RowText(0), "FF" + std::string(28, '1') + "FF");
}

// A first line of the wrong length rejects the whole file, while a later one merely ends the
// loading. A Tevarro line has 43 characters and fails on that.
TEST_F(Files, FendralTextRejectsATevarroFileAndAShortFirstLine) {
  ExpectRejected(EepromFileFormat::FendralText, WriteTevarroText(source), "¡ Fichero de eeprom erróneo !");
  ExpectRejected(EepromFileFormat::FendralText, "1234\r\n" + WriteFendralText(source), "¡ Fichero de eeprom erróneo !");
  ExpectRejected(EepromFileFormat::FendralText, "", "¡ Fichero de eeprom erróneo !");
}

TEST_F(Files, BinaryOfTheWrongSizeIsRejected) {
  std::string bin = WriteEepromBinary(source);
  const std::string message = "¡ Fichero de eeprom erróneo !\n\rLa longitud del fichero es incorrecto.";
  ExpectRejected(EepromFileFormat::EepromBinary, bin.substr(0, 2047), message);
  ExpectRejected(EepromFileFormat::EepromBinary, bin + "x", message);
}

class FileActions : public ::testing::Test {
 protected:
  FakeDialogs dialogs;
  Settings settings;
  MessageCatalogue catalogue;
  SharedFileDialogs file_dialogs{dialogs, settings};
  EepromImage image;
  EepromFields fields{image, settings, catalogue};
  EepromFiles files{image, fields, file_dialogs, dialogs, catalogue};
  TempDir dir;
  int decoded = 0;
  // Counts decodes from here on, so a test can tell which actions decoded the fields again.
  void SetUp() override { fields.decoded.Connect([this] { ++decoded; }); }
};

TEST_F(FileActions, TheDialogEntryChoosesTheFormatNotTheExtension) {
  FillPattern(image);
  std::string path = dir.str() + "image.bin";
  dialogs.next_save = FileChoice{path, 2};  // the Fendral entry, whatever the name says
  files.SaveWithDialog();
  EXPECT_EQ(dialogs.last_filter, catalogue.Text(Key::EepromFileFilter));
  EXPECT_EQ(ReadFileBytes(path).size(), 4352u);
  EXPECT_EQ(files.save_filter_index(), 2);
  EXPECT_EQ(settings.SaveDLgInitialDir, dir.path().string());

  // Emptied first, so that the pattern found afterwards can only have come from the file.
  image.ClearEepromGrid();
  dialogs.next_open = FileChoice{path, 2};
  files.LoadWithDialog();
  EXPECT_EQ(decoded, 1);
  EepromImage saved;
  FillPattern(saved);
  EXPECT_TRUE(SameImage(image, saved));
}

TEST_F(FileActions, ANameWithoutExtensionTakesTheEntrysOne) {
  dialogs.next_save = FileChoice{dir.str() + "backup", 3};
  files.SaveWithDialog();
  EXPECT_EQ(ReadFileBytes(dir.path() / "backup.bin").size(), 2048u);
  dialogs.next_save = FileChoice{dir.str() + "backup", 1};
  files.SaveWithDialog();
  EXPECT_EQ(ReadFileBytes(dir.path() / "backup.txt").size(), 5758u);
}

// Both failed loads decode the fields and leave the image alone, which gives two decodes. The
// failed save adds the third dialog but no decode.
TEST_F(FileActions, FailuresAreShownAndTheFieldsDecodedAnyway) {
  FillPattern(image);
  EepromImage before;
  FillPattern(before);
  EXPECT_FALSE(files.Load(dir.str() + "missing.txt", EepromFileFormat::TevarroText));
  EXPECT_EQ(dialogs.shown.back().kind, "error");
  EXPECT_NE(dialogs.LastText().find("missing.txt"), std::string::npos);
  WriteFileBytes(dir.path() / "short.bin", std::string(100, 'x'));
  EXPECT_FALSE(files.Load(dir.str() + "short.bin", EepromFileFormat::EepromBinary));
  EXPECT_EQ(decoded, 2);
  EXPECT_TRUE(SameImage(image, before));
  EXPECT_FALSE(files.Save(dir.str() + "no/such/folder/x.txt", EepromFileFormat::TevarroText));
  EXPECT_EQ(dialogs.shown.size(), 3u);
  dialogs.next_open.reset();  // a cancelled dialog does nothing
  files.LoadWithDialog();
  EXPECT_EQ(decoded, 2);
}

}  // namespace
}  // namespace tevarro
