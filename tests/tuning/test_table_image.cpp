// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "shell/safe_file.h"
#include "sim/decoder_memories.h"
#include "sim/demo_tables.h"
#include "table_fixtures.h"

namespace tevarro::testing {
namespace {

// Records what the chooser was shown and answers with a fixed row.
struct RecordingChooser : Decisions {
  // These two questions are not what the table tests are about. They get the answers that stop an
  // operation.
  AbortRetryIgnore OnBlockFailure(const BlockFailure&) override { return AbortRetryIgnore::Abort; }
  bool ConfirmChipErase(const ChipErase&) override { return false; }
  // One entry per question, in the order asked, so a test can check both how often and with which
  // rows the chooser was called.
  std::vector<std::vector<SectionChoice>> asked;
  // The same row index answers every question, so a test that sets 1 needs at least two rows in
  // each list.
  std::size_t answer = 0;
  std::size_t ChooseSection(const std::vector<SectionChoice>& rows) override {
    asked.push_back(rows);
    return answer;
  }
};

// Joins position and signature into one string per row, so that a whole list can be compared with
// literals.
std::vector<std::string> Texts(const std::vector<SectionChoice>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.position_text + "/" + r.signature);
  return out;
}

using TableImage = TablesFixture;

// A table starting at p carries its signature twice, at p + 32 and at p + 48. A single copy must
// not be accepted, and the search returns p, not the address of the signature.
TEST_F(TableImage, SignatureAtPlus32ButNotPlus48IsNoTable) {
  Bytes image(0x20000, 0);
  std::memcpy(image.data() + 0x100 + 32, "TCS", 3);
  PutSignature(image, 0x10000, "TPT");
  tables.image.Assign(Span(image));
  EXPECT_EQ(tables.ParseFlashTables(tables.image.Bytes(), false), kNoChannelTable);
  EXPECT_EQ(FindTableSignature(Span(image), "TCS", 0), -1);
  PutSignature(image, 0x100, "TCS");
  EXPECT_EQ(FindTableSignature(Span(image), "TCS", 0), 0x100);
  EXPECT_EQ(FindTableSignature(Span(image), "TCS", 0x101), -1);
}

TEST_F(TableImage, MissingTransponderTableIsResultTwoAndChangesNothing) {
  Bytes image(0x20000, 0);
  PutSignature(image, 0, "TCS");
  tables.image.Assign(Span(image));
  // 7 serves as a marker: the parser may write the section settings only once both tables have
  // been found, so it must survive the failure.
  settings.TCS = 7;
  EXPECT_EQ(tables.ParseFlashTables(tables.image.Bytes(), false), kNoTransponderTable);
  EXPECT_FALSE(tables.image.TableImageLoaded);
  EXPECT_EQ(settings.TCS, 7);
}

TEST_F(TableImage, ChooserListsOneTablePerSectionWithItsDigits) {
  Bytes image(0x80000, 0);
  PutSignature(image, 0x50000, "TCS");
  // Sections are 0x10000 bytes long, so 0x50400 falls into the section that 0x50000 already stands
  // for.
  PutSignature(image, 0x50400, "TCS");  // same section: not listed
  PutSignature(image, 0x60000, "TCS");
  PutSignature(image, 0x20, "TPT");
  PutSignature(image, 0x30000, "TPT");
  PutChannel(image, 0x60000 + 68, 1, {"Segunda", 0, 1, 1, 2, 3});
  RecordingChooser chooser;
  // Index 1 picks the second row of both lists: the channel table at 0x60000 and the transponder
  // table at 0x30000. The settings then hold the section numbers 6 and 3.
  chooser.answer = 1;
  tables.decisions = &chooser;
  tables.image.Assign(Span(image));
  ASSERT_EQ(tables.ParseFlashTables(tables.image.Bytes(), false), kParseOk);
  // Channel tables are asked about first, transponder tables second.
  ASSERT_EQ(chooser.asked.size(), 2u);
  EXPECT_EQ(Texts(chooser.asked[0]), (std::vector<std::string>{"050000/TCS", "060000/TCS"}));
  EXPECT_EQ(Texts(chooser.asked[1]), (std::vector<std::string>{"20/TPT", "30000/TPT"}));
  EXPECT_EQ(tables.channel_position.base, 0x60000u);
  EXPECT_EQ(tables.transponder_position, (TablePosition{0x30000, 0}));
  EXPECT_EQ(C(1, kName), "Segunda");
  EXPECT_EQ(tables.channel_position_text, "06 (060000)");
  EXPECT_EQ(settings.TCS, 6);
  EXPECT_EQ(settings.TPT, 3);
}

TEST_F(TableImage, ChooserIsAskedEvenWhenTheOtherKindIsMissing) {
  Bytes image(0x30000, 0);
  PutSignature(image, 0x10000, "TPT");
  PutSignature(image, 0x20000, "TPT");
  RecordingChooser chooser;
  tables.decisions = &chooser;
  tables.image.Assign(Span(image));
  EXPECT_EQ(tables.ParseFlashTables(tables.image.Bytes(), false), kNoChannelTable);
  // The transponder question comes before the missing channel table is reported, so a caller can
  // see a chooser and still get a failure.
  EXPECT_EQ(chooser.asked.size(), 1u);
}

TEST_F(TableImage, TableInsideASectionHasItsOffsetAndPositionText) {
  Bytes image = Image(0x200000, 0x1A1230, 0x10000);
  // 0x1A1274 is the table start 0x1A1230 plus the 68 bytes (0x44) before the first record.
  PutChannel(image, 0x1A1274, 1, {"Primero", 0x04, 1, 10, 20, 30});
  PutTransponder(image, 0x10000 + 68, 1, {1950000000u, 5, 6, 1, 0, 2, 0});
  Load(image);
  // The start is split into its section, 0x1A0000, and the offset inside it, 0x1230. With an
  // offset the text shows the signature's address, 0x1A1230 + 0x20 = 0x1A1250; a table at a
  // section start shows the start itself.
  EXPECT_EQ(tables.channel_position, (TablePosition{0x1A0000, 0x1230}));
  EXPECT_EQ(tables.channel_position_text, "1A (1A1250)");
  EXPECT_EQ(tables.transponder_position_text, "01 (010000)");
  EXPECT_EQ(C(1, kName), "Primero");
  EXPECT_EQ(C(1, kChannelSat), "Astra");
  EXPECT_EQ(C(2, kChannelSat), "Astra");  // TRSP 0: satellite A, no transponder
  // The record holds the frequency in units a thousand times finer than the cell: 1950000000 reads
  // as 1950000.
  EXPECT_EQ(T(1, kFrec), "1950000");
  EXPECT_EQ(settings.TCS, 0x1A);
}

TEST_F(TableImage, AppendFillsFreeSlotsAndPointsAtTheAppendedTransponders) {
  Bytes first = Image(0x20000, 0, 0x10000);
  for (int t = 1; t <= 10; ++t) PutTransponder(first, 0x10000 + 68, t, {1000000u * t, std::uint16_t(t), 1});
  for (int c = 1; c <= 4; ++c) PutChannel(first, 68, c, {"Viejo", 0, 1, std::uint16_t(c), 100});
  Load(first);
  // Ten transponders are in use, so appended transponder n goes to slot 10 + n and the references
  // of appended channels shift by 10.
  ASSERT_EQ(tables.FirstFreeTransponderSlot(), 11);

  Bytes appended = Image(0x40000, 0x20000, 0x31000);
  // Reference 3 becomes 13 even though only transponder 1 of the appended table is filled.
  // Reference 0 means no transponder and must not be shifted.
  PutChannel(appended, 0x20000 + 68, 1, {"Nuevo", 0, 3, 7, 200});
  PutChannel(appended, 0x20000 + 68, 2, {"Sin TP", 0, 0, 8, 201});
  PutTransponder(appended, 0x31000 + 68, 1, {2000000000u, 77, 2});
  EXPECT_EQ(tables.AppendTables(Span(appended)), kParseOk);
  EXPECT_EQ(C(5, kName), "Nuevo");
  EXPECT_EQ(C(5, kChannelTrsp), "13");
  EXPECT_EQ(C(6, kChannelTrsp), "0");
  EXPECT_EQ(T(11, kTransponderTrsp), "77");
  // The current tables' positions stay, so a save writes them back in place.
  EXPECT_EQ(tables.channel_position, (TablePosition{0, 0}));
  EXPECT_EQ(tables.transponder_position, (TablePosition{0x10000, 0}));
  EXPECT_EQ(tables.channel_position_text, "0 (00000)");
  EXPECT_EQ(tables.transponder_position_text, "1 (10000)");
  EXPECT_EQ(settings.TCS, 0);
  EXPECT_EQ(settings.TPT, 1);
  // Appending changes the rows only; the loaded image keeps its size and does not take in the
  // appended bytes.
  EXPECT_EQ(tables.image.length, first.size());
}

TEST_F(TableImage, MovingATableFromASectionBaseZeroesTheOldOne) {
  Bytes image = Image(0x80000, 0x50000, 0x10000);
  // Each header byte outside the two signature copies gets its own index as value, so a byte that
  // is lost or shifted on the move shows up in the comparison.
  for (int i = 35; i < 68; ++i)
    if (i < 48 || i > 50) image[0x50000 + i] = static_cast<std::uint8_t>(i);  // uninterpreted bytes
  image[0x50000] = 0x20;
  PutChannel(image, 0x50000 + 68, 1, {"Movido", 0x04, 1, 1, 2, 3});
  image[0x50000 + 60075] = 0x99;  // just past what is zeroed
  Load(image);
  // The setting is the request to move: BuildFlashImage compares it with where the table is and
  // writes it to section 6.
  settings.TCS = 6;
  ASSERT_TRUE(tables.BuildFlashImage());
  auto out = tables.image.Bytes();
  // From a section start the whole 68-byte header travels unchanged, and the records follow it.
  EXPECT_EQ(std::memcmp(out.data() + 0x60000, image.data() + 0x50000, 68), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()) + 0x60000 + 68, 6), "Movido");
  // The zeroed span ends at 0x50000 + 60075 = 0x5EAAB, short of the new table at 0x60000, so
  // clearing the old place cannot damage the new one.
  for (std::size_t i = 0x50000; i < 0x50000 + 60075; ++i) ASSERT_EQ(out[i], 0) << std::hex << i;
  EXPECT_EQ(out[0x50000 + 60075], 0x99);
  EXPECT_EQ(tables.channel_position, (TablePosition{0x60000, 0}));
  EXPECT_EQ(tables.channel_position_text, "06 (060000)");
  EXPECT_EQ(FindTableSignature(out, "TCS", 0), 0x60000);
}

TEST_F(TableImage, MovingATableFromAnOffsetWritesANewLeadIn) {
  Bytes image = Image(0x80000, 0x51230, 0x10000);
  // These 32 bytes lie between the table's start and its signature. When the table has an offset
  // they are not treated as part of it.
  for (std::size_t i = 0x51230; i < 0x51250; ++i) image[i] = 0x77;  // whatever precedes the table
  Load(image);
  settings.TCS = 6;
  ASSERT_TRUE(tables.BuildFlashImage());
  auto out = tables.image.Bytes();
  // The new table starts exactly on the section, whatever the old offset was. Its first 32 bytes
  // are written afresh as 0x20 and 31 zeros, not copied from the 0x77 bytes.
  EXPECT_EQ(out[0x60000], 0x20);
  for (std::size_t i = 0x60001; i < 0x60020; ++i) EXPECT_EQ(out[i], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()) + 0x60020, 3), "TCS");
  // The bytes before the old signature belong to something else and stay.
  EXPECT_EQ(out[0x5124F], 0x77);
  // Zeroing starts at the old signature, 0x51230 + 0x20, and not at the table's start.
  EXPECT_EQ(out[0x51250], 0);
  EXPECT_EQ(tables.channel_position, (TablePosition{0x60000, 0}));
}

TEST_F(TableImage, TablesNoChoiceCanExpressOrBeyondTheImageStayWhereTheyAre) {
  Bytes image = Image(0x300000, 0x210000, 0x10000);
  Load(image);
  // Section 0x21 is not among the choices, so the setting becomes -1, and a build with -1 leaves
  // the table in place.
  EXPECT_EQ(settings.TCS, -1);
  ASSERT_TRUE(tables.BuildFlashImage());
  EXPECT_EQ(tables.channel_position.base, 0x210000u);
  EXPECT_EQ(FindTableSignature(tables.image.Bytes(), "TCS", 0), 0x210000);

  Bytes small = Image(0x20000, 0, 0x10000);
  Load(small);
  // Section 0x1F would start at 0x1F0000. The build still succeeds, but it ignores the request and
  // keeps the table at 0.
  settings.TCS = 0x1F;  // far beyond a 128 KiB image
  ASSERT_TRUE(tables.BuildFlashImage());
  EXPECT_EQ(tables.channel_position.base, 0u);
  EXPECT_EQ(FindTableSignature(tables.image.Bytes(), "TCS", 0), 0);
}

TEST_F(TableImage, StaleTablesAreErasedButNeverTheCurrentOnes) {
  // A second channel table whose zeroing (60,075 bytes) would run into the current transponder
  // table 32 KiB after it.
  Bytes image = Image(0x40000, 0, 0x28000);
  PutSignature(image, 0x20000, "TCS");
  PutTransponder(image, 0x28000 + 68, 1, {1000000u, 42, 1});
  // Two channel tables make the parser ask. The default answer 0 makes the one at 0 current and
  // the one at 0x20000 stale.
  RecordingChooser chooser;
  tables.decisions = &chooser;
  Load(image);
  ASSERT_EQ(tables.channel_position.base, 0u);
  // Clearing 60,075 bytes from 0x20000 would reach 0x2EAAB, so the erasing has to spare everything
  // from 0x28000 on that belongs to the current table.
  ASSERT_TRUE(tables.BuildFlashImage());
  auto out = tables.image.Bytes();
  EXPECT_EQ(FindTableSignature(out, "TCS", 0), 0);
  EXPECT_EQ(FindTableSignature(out, "TCS", 1), -1);  // the stale one is gone
  EXPECT_EQ(out[0x20020], 0);
  EXPECT_EQ(out[0x28000 + 68 + 5], 42);  // the current transponder table survived
  EXPECT_EQ(FindTableSignature(out, "TPT", 0), 0x28000);
}

TEST_F(TableImage, RamSaveZeroesEverythingAfterTheRecords) {
  // A RAM table has no header or signature: its first record starts at byte 0. The 0xAB filling
  // makes any byte that the save fails to clear visible.
  Bytes image(40000, 0xAB);
  std::memcpy(image.data(), "Ram Uno", 7);
  image[7] = 0;
  tables.image.Assign(Span(image));
  tables.image.TableImageLoaded = true;
  tables.ParseRamTable();
  EXPECT_EQ(tables.channel_position_text, "RAM");
  EXPECT_EQ(tables.transponder_position_text, "");
  EXPECT_EQ(C(1, kName), "Ram Uno");
  EXPECT_EQ(C(1, kChannelSat), "");
  TempDir dir;
  Message error;
  ASSERT_TRUE(tables.SaveTableImage(dir.str() + "ram.bin", error)) << Render(error, nullptr);
  std::string saved = ReadFileBytes(dir.path() / "ram.bin");
  ASSERT_EQ(saved.size(), 40000u);
  EXPECT_EQ(saved.substr(0, 7), "Ram Uno");
  // 999 slots of 30 bytes end at 29970.
  for (std::size_t i = 29970; i < saved.size(); ++i) ASSERT_EQ(saved[i], 0) << i;
}

TEST_F(TableImage, DemonstrationImageReadsBackAndSavesUnchanged) {
  auto image = sim::DemoFlashTableImage();
  Load(image);
  EXPECT_EQ(tables.channel_position_text, "03 (030000)");
  EXPECT_EQ(tables.transponder_position_text, "04 (041250)");
  EXPECT_EQ(tables.FirstFreeChannelSlot(), sim::kDemoChannelCount + 1);
  EXPECT_EQ(tables.FirstFreeTransponderSlot(), sim::kDemoTransponderCount + 1);
  EXPECT_EQ(C(11, kName), "Telecine Estreno");
  EXPECT_EQ(C(11, kSta), "A5");
  EXPECT_EQ(C(34, kChannelSat), "Hispasat");
  EXPECT_EQ(T(3, kFrec), "1178000");
  EXPECT_EQ(T(3, kTone22k), "On");
  EXPECT_EQ(tables.Channel(9).colour, kRowRadio);
  TempDir dir;
  Message error;
  ASSERT_TRUE(tables.SaveTableImage(dir.str() + "t.bin", error)) << Render(error, nullptr);
  // With no setting or row changed, loading and saving must reproduce the image byte for byte,
  // including bytes the tables do not interpret.
  EXPECT_EQ(ReadFileBytes(dir.path() / "t.bin"), std::string(image.begin(), image.end()));
}

TEST_F(TableImage, RecordsPastTheEndReadAsEmptyAndAreNotWritten) {
  // The channel table's header fits, only 2.5 records follow it; the transponder table sits in
  // the image's last bytes with no record at all.
  Bytes image(0x10000 + 68 + 75, 0);
  PutSignature(image, 0x10000, "TCS");
  PutChannel(image, 0x10000 + 68, 1, {"Corto", 0, 0, 1, 2, 3});
  PutSignature(image, 0x1000, "TPT");
  // 0x51 is 81, so 13 bytes follow the 68-byte header of the channel table at 0x10000, less than
  // one record.
  Bytes tail(0x10051, 0);
  PutSignature(tail, 0x10000, "TCS");
  PutSignature(tail, 0, "TPT");
  for (const Bytes* b : {&image, &tail}) {
    tables.image.Assign(Span(*b));
    ASSERT_EQ(tables.ParseFlashTables(tables.image.Bytes(), false), kParseOk);
    EXPECT_EQ(C(3, kName), "");
    EXPECT_EQ(C(999, kSid), "0");
    // Slot 3 has no complete record in either image. Building must leave the name out instead of
    // growing the image or writing past its end.
    tables.SetChannelField(3, kName, "No cabe");
    ASSERT_TRUE(tables.BuildFlashImage());
    EXPECT_EQ(tables.image.length, b->size());
  }
  // The image parsed last has no channel record at all, so "Corto" from the first one must not
  // linger in slot 1.
  EXPECT_EQ(tables.Channel(1).fields[kName], "");
}

TEST_F(TableImage, RandomAndTruncatedImagesLoadWithoutReadingPastTheEnd) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  // The last signature byte is at p + 50, so 51 bytes is the smallest image that can hold a
  // candidate and 50 is just too small.
  for (std::size_t size : {0u, 1u, 50u, 51u, 4096u, 0x30000u}) {
    Bytes junk(size);
    for (auto& b : junk) b = static_cast<std::uint8_t>(random());
    // Sprinkle signatures so that some candidates lie near the end.
    if (size > 60) {
      // This candidate's signature ends on the last byte of the image, leaving no room for the
      // rest of the header or for records. The sizes that get here are large enough for size / 2 -
      // 51 not to wrap around.
      PutSignature(junk, size - 51, "TCS");
      PutSignature(junk, size / 2 - 51, "TPT");
    }
    tables.image.Assign(Span(junk));
    tables.image.TableImageLoaded = true;
    int result = tables.ParseFlashTables(tables.image.Bytes(), false);
    if (result == kParseOk) {
      tables.BuildFlashImage();
      EXPECT_EQ(tables.image.length, size);
    }
    tables.ParseRamTable();
    TempDir dir;
    Message error;
    // Saving has to work after either parse result and for an empty image too, always giving a
    // file of the image's size.
    EXPECT_TRUE(tables.SaveTableImage(dir.str() + "x.bin", error));
    EXPECT_EQ(ReadFileBytes(dir.path() / "x.bin").size(), size);
  }
  auto demo = sim::DemoFlashTableImage();
  // The cuts fall right after the channel table's header, among its records, just before the
  // transponder signature at 0x41250, and twice within the first transponder records. Nothing is
  // expected of the results; the calls only have to complete.
  for (std::size_t cut : {0x30044u, 0x30100u, 0x41240u, 0x41281u, 0x412A0u}) {
    Bytes truncated(demo.begin(), demo.begin() + static_cast<long>(cut));
    tables.image.Assign(Span(truncated));
    tables.ParseFlashTables(tables.image.Bytes(), false);
    tables.BuildFlashImage();
  }
}

TEST_F(TableImage, SlotCountChangesFillFreeSlotsWithEmptyValues) {
  Load(sim::DemoFlashTableImage());
  settings.ChannelRowCount = 2003;
  // The count is one more than the number of slots: 2003 gives 2002 slots, and 200 transponder
  // rows below give 199.
  tables.ChannelCountChanged(2003);
  EXPECT_EQ(tables.ChannelSlotCount(), 2002);
  EXPECT_EQ(C(2002, kSid), "0");
  EXPECT_EQ(C(2002, kSta), "0");
  EXPECT_EQ(C(2002, kChannelSat), "Astra");
  EXPECT_EQ(C(1, kName), "Canal Uno");
  tables.TransponderCountChanged(200);
  EXPECT_EQ(tables.TransponderSlotCount(), 199);
  EXPECT_EQ(T(199, kSr), "27500");
  EXPECT_EQ(T(199, kFec), "1/2");
}

TEST_F(TableImage, ChangingTheRateFileKeepsEachTransponderOnItsIndex) {
  Load(sim::DemoFlashTableImage());
  ASSERT_EQ(T(1, kSr), "22000");  // index 1
  // A transponder refers to its rate by index. After entries 0 and 1 change places, index 1 means
  // 27500, so the cell's text changes while the index stays.
  std::swap(settings.SymbolRateTable[0], settings.SymbolRateTable[1]);
  tables.SymbolRatesChanged();
  EXPECT_EQ(T(1, kSr), "27500");
  EXPECT_EQ(T(2, kSr), "22000");
  TempDir dir;
  Message error;
  ASSERT_TRUE(tables.SaveTableImage(dir.str() + "t.bin", error));
  auto saved = ReadFileBytes(dir.path() / "t.bin");
  // Byte 9 of a transponder record is the rate index. It is still 1, so the new rate list did not
  // alter what is stored.
  EXPECT_EQ(saved[sim::kDemoTransponderTableAt + 68 + 9], 1);
}

TEST_F(TableImage, SatelliteRenameChangesOnlyCellsWithTheOldName) {
  Load(sim::DemoFlashTableImage());
  tables.SatelliteRenamed("Astra", "Astra 19E");
  EXPECT_EQ(C(1, kChannelSat), "Astra 19E");
  EXPECT_EQ(T(1, kTransponderSat), "Astra 19E");
  // Transponder 5 belongs to the other satellite, and its name must not be replaced.
  EXPECT_EQ(T(5, kTransponderSat), "Hispasat");
}

TEST_F(TableImage, DemonstrationRamHoldsARamTableAtThePresetAddress) {
  auto memories = sim::DemoMemories();
  ASSERT_EQ(memories.ram.size(), sim::kDemoRamSize);
  ASSERT_EQ(memories.flash2, sim::DemoFlashTableImage());
  const std::size_t at = sim::kDemoRamTableAddress - sim::kDemoRamBase;
  // The 0x7600 bytes cut out are 30208, enough for the 999 records of 30 bytes (29970). The slice
  // has to start exactly at the table, as nothing in RAM marks where it begins.
  tables.image.Assign(std::span<const std::uint8_t>(memories.ram.data() + at, 0x7600));
  tables.ParseRamTable();
  EXPECT_EQ(C(1, kName), "Canal Uno");
  EXPECT_EQ(C(sim::kDemoChannelCount, kName), "Prueba Tecnica");
  EXPECT_EQ(C(sim::kDemoChannelCount + 1, kName), "");
}

TEST(TableSearch, FindsTheFirstCandidateFromTheStartAndWithinTheImage) {
  Bytes image(0x30000, 0);
  // The address is odd on purpose: a table may start at any byte, not just at a section or an even
  // address.
  PutSignature(image, 0x12345, "TPT");
  PutSignature(image, 0x2FFFF - 50, "TPT");  // p + 50 is the last byte
  EXPECT_EQ(FindTableSignature(Span(image), "TPT", 0), 0x12345);
  EXPECT_EQ(FindTableSignature(Span(image), "TPT", 0x12346), 0x2FFFF - 50);
  // A start beyond the image is not an error; it finds nothing.
  EXPECT_EQ(FindTableSignature(Span(image), "TPT", 0x40000), -1);
  // Without its last byte the second signature copy is incomplete, so the candidate must be
  // refused instead of being read past the end.
  image.pop_back();
  EXPECT_EQ(FindTableSignature(Span(image), "TPT", 0x12346), -1);
}

}  // namespace
}  // namespace tevarro::testing
