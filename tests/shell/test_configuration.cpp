// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "settings_fixture.h"
#include "shell/configuration.h"
#include "shell/settings_store.h"

namespace tevarro {
namespace {

using testing::TwoSerialPorts;
using testing::TempDir;
using testing::WriteIni;

// What the configuration said changed, as the parts that carry the changes out hear it.
struct RecordingListener {
  // The slots capture this listener's address, so it must stay where it was built and must not be
  // copied. It has to connect before the settings are loaded, because loading already sends
  // signals that the tests count.
  explicit RecordingListener(Configuration& c) {
    c.satellite_renamed.Connect([this](const std::string& from, const std::string& to) { renames.emplace_back(from, to); });
    c.channel_count_applied.Connect([this](int rows) { channel_rows.push_back(rows); });
    c.transponder_count_applied.Connect([this](int rows) { transponder_rows.push_back(rows); });
    c.serial_settings_applied.Connect([this](bool) { ++serial_changes; });
    c.language_loaded.Connect([this] { ++languages; });
  }
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<int> channel_rows;
  std::vector<int> transponder_rows;
  int serial_changes = 0;
  int languages = 0;
};

// Each test gets its own temporary folder, settings and configuration. Building the fixture reads
// no settings file, so a test calls Load first and may write further files into the folder before
// that.
class ConfigurationTest : public ::testing::Test {
 protected:
  ConfigurationTest() : configuration(settings, catalogue, dir.str()), listener(configuration) {}
  // Writes the text as the settings file and then loads it, so the files it refers to must be in
  // the folder by now. The default text has a section but no keys, which leaves every setting at
  // its start-up value. A second call replaces the file and reads it into the same settings.
  void Load(const std::string& settings_text = "[TForm1]\n") {
    WriteIni(dir, "Tevarro", settings_text);
    configuration.LoadSettings(TwoSerialPorts());
  }

  // The order of these members matters: the configuration is built from the folder, settings and
  // catalogue above it, and the listener from the configuration. They are destroyed in reverse, so
  // nothing outlives what it refers to.
  TempDir dir;
  Settings settings;
  MessageCatalogue catalogue;
  Configuration configuration;
  RecordingListener listener;
};

TEST(ConfigurationFilters, HexAndDigitFields) {
  struct Case {
    const char* typed;
    const char* hex;     // "Dirección Trap :" (first entry 40010000)
    const char* digits;  // "Frec. LNB Bajo :" (default 9750)
  };
  const Case cases[] = {
      {"C001G000", "C001000", "001000"}, {"c0z10000", "C010000", "010000"}, {"", "40010000", "9750"},
      {"G", "40010000", "9750"},         {"9a75x0", "9A750", "9750"},       {"ñ12", "12", "12"},
  };
  for (const auto& c : cases) {
    // Characters that don't fit the field are dropped, not treated as an end: "C001G000" loses its
    // G and becomes "C001000", and leading zeros stay. Hex letters are raised to upper case. When
    // nothing is left, as with "" or "G", the fallback text is taken.
    EXPECT_EQ(FilterHexText(c.typed, "40010000"), c.hex) << c.typed;
    EXPECT_EQ(FilterDigitText(c.typed, "9750"), c.digits) << c.typed;
  }
}

TEST(ConfigurationFilters, TrapAddressIsAlignedOnLeaving) {
  // Alignment clears the low two bits, rounding down to a multiple of 4: 4001000A becomes
  // 40010008. The result is padded to eight digits, so 123 gives 00000120.
  EXPECT_EQ(AlignTrapAddress("C0010003"), "C0010000");
  EXPECT_EQ(AlignTrapAddress("4001000A"), "40010008");
  EXPECT_EQ(AlignTrapAddress("123"), "00000120");
  EXPECT_EQ(AlignTrapAddress("1C0010007"), "C0010004");  // a text too long keeps the low 32 bits
}

TEST_F(ConfigurationTest, AddressFieldsAreNeverEmpty) {
  Load();
  // Typing filters and raises the case but does not align, since rounding a half-typed address
  // would change digits under the user's hands. The 3 at the end turns into 0 only when the field
  // is left.
  EXPECT_EQ(configuration.EditTrapAddress("c0010003"), "C0010003");
  configuration.LeaveTrapAddress();
  EXPECT_EQ(settings.TrapAdr, "C0010000");
  EXPECT_EQ(configuration.EditTrapAddress(""), "40010000");
  // An emptied field takes the text of the first entry, so the list reports that entry as
  // selected.
  EXPECT_EQ(configuration.Selected(ConfigList::TrapAddress), 0);
  EXPECT_EQ(configuration.EditFlashStart(1, ""), "60000000");
  EXPECT_EQ(configuration.EditFlashStart(2, "7fe0x0000"), "7FE00000");
  EXPECT_EQ(configuration.EditLnbLow("9a75x0"), "9750");
  EXPECT_EQ(configuration.EditLnbHigh(""), "10600");
}

TEST_F(ConfigurationTest, SatelliteNamesStayDistinctAndRenamesReachTheTables) {
  Load("[TForm1]\nSat-A=Astra\nSat-B=Hotbird\n");
  // A name equal to the other satellite's resets both to "A" and "B", not just the edited one. An
  // empty name resets its own field.
  configuration.EditSatelliteName(SatelliteField::A, "Hotbird");  // B's text
  EXPECT_EQ(settings.SatA, "A");
  EXPECT_EQ(settings.SatB, "B");
  configuration.EditSatelliteName(SatelliteField::A, "");
  EXPECT_EQ(settings.SatA, "A");
  configuration.EditSatelliteName(SatelliteField::A, "Astra 2");
  configuration.EditSatelliteName(SatelliteField::B, "Hotbird");
  // Renames are worked out against the names remembered at the last load or propagation, not edit
  // by edit. Satellite A went Astra, A, Astra 2, which is reported as the single step from Astra
  // to Astra 2. Intermediate names must not reach the tables.
  configuration.PropagateSatelliteNames();
  EXPECT_EQ(listener.renames,
            (std::vector<std::pair<std::string, std::string>>{{"Astra", "Astra 2"}}));  // B ends where it began
  EXPECT_EQ(settings.RememberedSatA, "Astra 2");
  // The first call has moved the remembered names forward, so a repeated call finds no difference
  // and sends nothing.
  configuration.PropagateSatelliteNames();  // nothing changed since
  EXPECT_EQ(listener.renames.size(), 1u);
}

TEST_F(ConfigurationTest, SatelliteNamesAreCheckedAtStart) {
  Load("[TForm1]\nSat-A=Same\nSat-B=Same\n");
  EXPECT_EQ(settings.SatA, "A");
  EXPECT_EQ(settings.SatB, "B");
  // The names are remembered after the check has replaced them. Had "Same" been remembered, the
  // next propagation would report a rename the user never made.
  EXPECT_EQ(settings.RememberedSatA, "A");
}

TEST_F(ConfigurationTest, TablePositionsNeverCoincide) {
  Load();  // TCS 0, TPT 1
  // A pick that hits the other table's position moves to the entry before it, here from 1 to 0.
  // Entry 0 has none before it, so a clash there moves to 1. The table already in place never
  // gives way.
  configuration.ChooseTcsPosition(1);
  EXPECT_EQ(settings.TCS, 0);
  configuration.ChooseTptPosition(0);  // TPT picks TCS's entry 0: moves to entry 1
  EXPECT_EQ(settings.TPT, 1);
  configuration.ChooseTptPosition(5);
  configuration.ChooseTcsPosition(0);
  configuration.ChooseTptPosition(0);
  EXPECT_EQ(settings.TPT, 1);
  configuration.ChooseTcsPosition(7);
  EXPECT_EQ(settings.TCS, 7);
  configuration.ChooseTptPosition(7);
  // Entry 7 is held by TCS, so the pick steps back to 6.
  EXPECT_EQ(settings.TPT, 6);
  EXPECT_EQ(configuration.Entries(ConfigList::TcsPosition)[16], "100000");
}

TEST_F(ConfigurationTest, CountsGiveTheGridRows) {
  Load();
  EXPECT_EQ(listener.channel_rows, std::vector<int>{1000});
  configuration.ChooseChannelCount(1);
  // The row count is one more than the data rows: 2003 rows hold 2002 channels and 1000 rows hold
  // 999.
  EXPECT_EQ(settings.ChannelRowCount - 1, 2002);  // data rows
  configuration.ChooseChannelCount(0);
  EXPECT_EQ(settings.ChannelRowCount - 1, 999);
  configuration.ChooseTransponderCount(1);
  EXPECT_EQ(settings.TransponderRowCount, 200);
  // The load sends one signal with the starting count, and each choice adds one more. The
  // transponder list therefore has two values for a single choice.
  EXPECT_EQ(listener.channel_rows, (std::vector<int>{1000, 2003, 1000}));
  EXPECT_EQ(listener.transponder_rows, (std::vector<int>{100, 200}));
}

TEST_F(ConfigurationTest, ParallelRangeSetsTheBase) {
  Load();
  EXPECT_EQ(settings.ParallelBase, 0x378);
  for (auto [index, base] : {std::pair{0, 0x278}, {2, 0x3BC}, {3, 0xA068}}) {
    configuration.ChooseParallelRange(index);
    EXPECT_EQ(settings.ParallelBase, base);
  }
}

// Adds two chip files and a decoder model file to the folder. SetUp only writes them, and each
// test still calls Load with the settings it needs.
class ModelTest : public ConfigurationTest {
 protected:
  void SetUp() override {
    // Block offsets are hex without a prefix, while a number such as the erase mode marks hex with
    // a dollar sign. Two blocks need three offsets, because the last one is where the chip ends.
    WriteIni(dir, "ChipA", "[ChipA]\nNumBlocks=2\nErasureMode=$130\nblock0=0\nblock1=10000\nblock2=20000\n");
    WriteIni(dir, "ChipB", "[ChipB]\nNumBlocks=3\nblock0=0\nblock1=8000\nblock2=10000\nblock3=18000\n"
             "block01=55\nblock4=\nBLOCK5=66\nblock1025=77\n");
    // The type is an index into the chip list, so type 1 means ChipB and type 0 ChipA. The second
    // chip's start address is left out on purpose, to show which value fills the gap.
    WriteIni(dir, "BoardX", "[BoardX]\nFlash1Start=7fe00000\nFlash1Type=1\nFlash2Type=0\n");
  }
  // Only BoardX is listed as a model, at number 1. Entry 0 is the custom model, which has no file
  // and takes its flash fields from the settings.
  const std::string kFile = "[TForm1]\nFlashIC0=ChipA\nFlashIC1=ChipB\nModel1=BoardX\n";
};

TEST_F(ModelTest, CustomModelLoadsBothChipsFromTheSettings) {
  Load(kFile + "Model=0\nFlash1Type=0\nFlash2Type=1\nFlash2Start=7FE00000\n");
  EXPECT_FALSE(configuration.FlashFieldsLocked());
  EXPECT_EQ(settings.flash1.NumBlocks, 2);
  EXPECT_EQ(settings.flash1.ErasureMode, 0x30);  // only the low 8 bits count
  EXPECT_EQ(settings.flash1.block_offsets[2], 0x20000u);
  EXPECT_EQ(settings.flash2.start_address, "7FE00000");
  EXPECT_EQ(settings.flash2.NumBlocks, 3);
  // ChipB's file gives no erase mode, so this is the default and not a value carried over from
  // ChipA.
  EXPECT_EQ(settings.flash2.ErasureMode, 0x30);
  EXPECT_TRUE(settings.flash2.defect.empty());
  // Only "block<N>" as written names a block; keys past NumBlocks are not read.
  EXPECT_EQ(settings.flash2.block_offsets[1], 0x8000u);
  EXPECT_EQ(settings.flash2.block_offsets[3], 0x18000u);
  EXPECT_EQ(settings.flash2.block_offsets[4], 0u);
  EXPECT_EQ(settings.flash2.block_offsets[5], 0u);
}

TEST_F(ModelTest, AnIndexThatNamesNoModelLoadsNoChips) {
  Load(kFile + "Model=7\nFlash1Type=0\nFlash2Type=1\n");
  // The list holds entries 0 and 1 only, so 7 becomes -1, no selection. The flash types are then
  // not followed to their files, although both name existing chips.
  EXPECT_EQ(settings.Model, -1);
  EXPECT_EQ(settings.flash1.NumBlocks, 1);  // the built-in definitions, not ChipA and ChipB
  EXPECT_EQ(settings.flash2.NumBlocks, 1);
  Load(kFile + "Model=0\nFlash1Type=0\nFlash2Type=1\n");
  EXPECT_EQ(settings.flash1.NumBlocks, 2);
}

TEST_F(ConfigurationTest, TrueChoiceKeysTakeEffectInTheReadOrder) {
  // (The JTAG page's sources are settled once the settings are in: tests/jtag/test_jtag_fields.cpp.)
  // Picture formats are read 4:3, 16:9, original: of two true keys the later one in that order wins.
  Load("[TForm1]\nFormatoOriginal=0\nFormato16:9=1\nFormato4:3=1\n");
  // The order of the lines in the file has no say: 4:3 stands last there, yet 16:9 is read after
  // it and wins. The false key for the original format, read last of all, leaves that choice
  // alone.
  EXPECT_TRUE(settings.Formato16_9);
  EXPECT_FALSE(settings.Formato4_3);
  Load("[TForm1]\nFormato4:3=1\nFormatoOriginal=1\n");
  EXPECT_TRUE(settings.FormatoOriginal);
  EXPECT_FALSE(settings.Formato4_3);
}

TEST_F(ModelTest, ModelLocksAndFillsTheFlashFieldsAndCustomUnlocksKeepingThem) {
  Load(kFile);
  configuration.ChooseModel(1);
  EXPECT_TRUE(configuration.FlashFieldsLocked());
  EXPECT_EQ(settings.flash1.start_address, "7FE00000");
  EXPECT_EQ(settings.flash1.type, 1);
  EXPECT_EQ(settings.flash1.NumBlocks, 3);
  EXPECT_EQ(settings.flash2.start_address, "60000000");  // the model file's default
  EXPECT_EQ(settings.flash2.NumBlocks, 2);
  // A locked field ignores the typed text and returns the held value, so the caller can put the
  // returned text back on the page.
  EXPECT_EQ(configuration.EditFlashStart(1, "12345678"), "7FE00000");  // locked
  configuration.ChooseFlashType(1, 0);
  EXPECT_EQ(settings.flash1.type, 1);

  // Going back to custom only lifts the lock; the model's values stay as a starting point. The
  // chip type pick refused above now works and loads ChipA with its two blocks.
  configuration.ChooseModel(0);
  EXPECT_FALSE(configuration.FlashFieldsLocked());
  EXPECT_EQ(settings.flash1.start_address, "7FE00000");
  EXPECT_EQ(settings.flash1.type, 1);
  configuration.ChooseFlashType(1, 0);
  EXPECT_EQ(settings.flash1.NumBlocks, 2);
}

// What the page shows and which picks it forwards: the rules of the lists, not the page's.
TEST_F(ModelTest, TheListRulesSayWhatIsTypedWhatIsLockedAndWhatAPickDoes) {
  Load(kFile + "Model=0\nTrapAdr=C0010000\nFlash1Start=60000000\n");
  struct Case {
    ConfigList list;
    bool editable;
    int max_length;
    std::string text;
  };
  const Case cases[] = {
      {ConfigList::TrapAddress, true, 8, "C0010000"}, {ConfigList::Flash1Start, true, 8, "60000000"},
      {ConfigList::Flash2Start, true, 8, "60000000"}, {ConfigList::SerialPorts, false, 255, ""},
      {ConfigList::Speed, false, 0, ""},              {ConfigList::Flash1Type, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.list));
    EXPECT_EQ(Configuration::IsEditable(c.list), c.editable);
    EXPECT_EQ(Configuration::MaxLength(c.list), c.max_length);
    // Lists that can only be picked from give an empty edit text, whatever their selected entry
    // is.
    EXPECT_EQ(configuration.EditText(c.list), c.text);
    EXPECT_TRUE(configuration.IsEnabled(c.list));
  }

  // A pick in an editable list is the entry typed in; a position pick keeps off the other one.
  configuration.Choose(ConfigList::TrapAddress, 3);
  EXPECT_EQ(settings.TrapAdr, "C0302900");
  configuration.Choose(ConfigList::Flash1Start, 1);
  EXPECT_EQ(settings.flash1.start_address, "7FE00000");
  configuration.Choose(ConfigList::TcsPosition, settings.TPT);
  EXPECT_NE(settings.TCS, settings.TPT);
  configuration.Choose(ConfigList::Speed, 9);
  EXPECT_EQ(settings.Velocidad, 9);

  // A decoder model holds the four flash fields: they are shown disabled and picks change nothing.
  configuration.Choose(ConfigList::Model, 1);
  for (ConfigList l : {ConfigList::Flash1Start, ConfigList::Flash1Type, ConfigList::Flash2Start, ConfigList::Flash2Type})
    EXPECT_FALSE(configuration.IsEnabled(l)) << static_cast<int>(l);
  // The model list itself stays enabled, or the custom model could not be chosen again to lift the
  // lock.
  EXPECT_TRUE(configuration.IsEnabled(ConfigList::Model));
  // A copy, because the picks below would change the settings themselves if the lock failed.
  const FlashDefinition held = settings.flash1;
  configuration.Choose(ConfigList::Flash1Start, 0);
  configuration.Choose(ConfigList::Flash1Type, 0);
  EXPECT_EQ(settings.flash1.start_address, held.start_address);
  EXPECT_EQ(settings.flash1.type, held.type);
}

TEST_F(ConfigurationTest, ThePortDescriptionNamesTheAdapterOrTheSimulatedDecoder) {
  Load();
  configuration.ChoosePort(1);
  const std::string adapter = settings.serial_port_descriptions[1];
  EXPECT_EQ(Render(configuration.PortDescription(false), nullptr), adapter);
  // The simulator stands in for the first port only. With it running, port 1 still shows its
  // adapter, port 0 shows the simulated text, and no selected port gives an empty message.
  EXPECT_EQ(Render(configuration.PortDescription(true), nullptr), adapter);  // not the simulator's port
  configuration.ChoosePort(0);
  EXPECT_EQ(configuration.PortDescription(true), Message(OwnText::SimulatedPort));
  configuration.ChoosePort(-1);
  EXPECT_TRUE(configuration.PortDescription(false).empty());
}

TEST_F(ModelTest, DefaultsResetTheCustomFieldsButAModelKeepsItsValues) {
  Load(kFile + "Model=1\nRetardoBusy=123\nTamano=4\nNumCanales=0\n");
  ASSERT_TRUE(configuration.FlashFieldsLocked());
  configuration.RestoreDefaultSettings();
  EXPECT_EQ(settings.RetardoBusy, 500);
  // The restored defaults are not the start-up values: this delay is 2000 when the file has no key
  // for it, but 3000 after restoring. The channel rows differ likewise, 1000 against 2003.
  EXPECT_EQ(settings.RetardoComienzo, 3000);
  EXPECT_EQ(settings.CaptureWidth, 528);
  EXPECT_EQ(settings.ChannelRowCount, 2003);
  EXPECT_EQ(settings.TransponderRowCount, 200);
  EXPECT_TRUE(configuration.FlashFieldsLocked());
  EXPECT_EQ(settings.flash1.start_address, "7FE00000");
  EXPECT_EQ(settings.flash1.type, 1);

  // With the custom model chosen, the same call also resets the flash fields: type 0 is ChipA,
  // hence two blocks.
  configuration.ChooseModel(0);
  configuration.RestoreDefaultSettings();
  EXPECT_EQ(settings.flash1.start_address, "60000000");
  EXPECT_EQ(settings.flash1.type, 0);
  EXPECT_EQ(settings.flash1.NumBlocks, 2);
}

// The question before "Valores por Defecto" lists each value that would change, from what to what
// (the capture size among them), and asking changes nothing.
TEST_F(ModelTest, TheDefaultsListWhatTheyWouldChangeAndListingChangesNothing) {
  Load(kFile + "Model=0\nRetardoBusy=123\nTamano=4\nNumCanales=1\nNumTransp=1\nVelocidad=12\nChecksum=0\n");
  const Settings before = settings;
  std::vector<std::string> lines;
  for (const Message& m : configuration.RestoredDefaultChanges()) {
    // Captions carry their own blanks; the page shows the lines with single spaces.
    std::string text = Render(m, &catalogue);
    // Each pass removes one blank of a pair and searches again from the start, so three blanks in
    // a row take two passes.
    for (std::size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
    lines.push_back(text);
  }
  auto listed = [&lines](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
  EXPECT_TRUE(listed("Retardo Busy : de 123 ms a 500 ms")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(listed("Tamaño de la imagen capturada : de 720 x 576 a 528 x 576"));
  EXPECT_TRUE(listed("Velocidad : de 115200 a 9600"));
  // The file has no key for this delay, yet it is listed, because the start-up value of 2000
  // differs from the restored default.
  EXPECT_TRUE(listed("Retardo Comienzo Env. : de 2000 ms a 3000 ms"));
  EXPECT_TRUE(listed("Añadir checksum de sin marcar a marcado"));
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("Número de canales"), std::string::npos) << "already at its default: " << line;
    EXPECT_EQ(line.find("Idioma"), std::string::npos) << "not touched by the defaults: " << line;
  }
  EXPECT_EQ(settings.RetardoBusy, before.RetardoBusy);
  EXPECT_EQ(settings.Tamano, before.Tamano);

  configuration.RestoreDefaultSettings();
  // The list and the restore must cover the same values. One that the list compares but the
  // restore leaves alone would still show up here.
  EXPECT_TRUE(configuration.RestoredDefaultChanges().empty());
}

TEST_F(ModelTest, LanguageChangeKeepsSelectionsAndReappliesTheModel) {
  WriteIni(dir, "English", "[English]\ntraduc269=Custom\n");
  Load(kFile + "Idioma0=English\nIdioma=-1\nModel=1\nParidad=4\nControlFlujo=0\n");
  WriteIni(dir, "BoardX", "[BoardX]\nFlash1Start=C0000000\n");  // edited while running
  // Loading has already raised this count, so only the growth from here on tells what the language
  // change sent.
  int serial_before = listener.serial_changes;
  configuration.ChooseLanguage(0);
  EXPECT_EQ(settings.Idioma, 0);
  EXPECT_EQ(settings.Paridad, 4);
  EXPECT_EQ(settings.ControlFlujo, 0);
  EXPECT_EQ(settings.Model, 1);
  // Entry 0 is text from the catalogue, so the list is filled again in the new language. Refilling
  // must not lose the selected indexes, which is why those are checked above.
  EXPECT_EQ(settings.models[0], catalogue.Text(Key::CustomModel));
  EXPECT_EQ(settings.models[1], "BoardX");
  EXPECT_EQ(configuration.serial_parameters().parity, Parity::Space);
  EXPECT_GT(listener.serial_changes, serial_before);
  EXPECT_EQ(listener.languages, 2);  // start-up and the change
  // The new address shows that the model's file was read again, not applied from memory.
  EXPECT_EQ(settings.flash1.start_address, "C0000000");
}

TEST_F(ConfigurationTest, SymbolRatesLoadFromTheChosenFile) {
  WriteIni(dir, "Rates", "[Rates]\nvalue00=27500\nvalue0F=$10\nvalue05=junk\nvalue06=99999999999\n");
  Load("[TForm1]\nSR0=Rates\nSR=0\n");
  // The two digits of a key are the entry's number in hex, so value0F is entry 15, and its value
  // $10 is 16. A value that is no number, or too large for an int, gives 0.
  EXPECT_EQ(settings.SymbolRateTable[0], 27500);
  EXPECT_EQ(settings.SymbolRateTable[15], 16);
  EXPECT_EQ(settings.SymbolRateTable[5], 0);
  EXPECT_EQ(settings.SymbolRateTable[6], 0);
  // Spoils the table so that choosing the same file again proves it is read anew even though the
  // index doesn't change.
  settings.SymbolRateTable[0] = 1;
  configuration.ChooseSymbolRate(0);
  EXPECT_EQ(settings.SymbolRateTable[0], 27500);
}

TEST_F(ConfigurationTest, TrackBarsClampAndEightBitValuesStayInRange) {
  Load();
  // The returned number is the value after clamping, and it is also what gets stored: 0 is raised
  // to 1, and 5000 is cut to 700 below.
  EXPECT_EQ(configuration.SetTrackValue(TrackBarId::RetardoStrobe, 0), 1);
  EXPECT_EQ(settings.RetardoStrobe, 1);
  EXPECT_EQ(configuration.SetTrackValue(TrackBarId::RetardoBusy, 5000), 700);
  EXPECT_EQ(configuration.SetTrackValue(TrackBarId::WStartBits, 2048), 2048);
  EXPECT_EQ(settings.WStartBits, 2048);
  EXPECT_EQ(configuration.SetTrackValue(TrackBarId::CalidadJPEG, 55), 55);
  EXPECT_EQ(settings.CalidadJPEG, 55);
  EXPECT_EQ(configuration.TrackValue(TrackBarId::RetardoComienzo), 2000);
}

TEST_F(ConfigurationTest, EntriesFollowTheCatalogue) {
  Load();
  // Set after the load: the entries are made from the catalogue when asked for, so a new text
  // shows without loading again.
  catalogue.SetText(Key::ParityEven, "Even");
  auto parity = configuration.Entries(ConfigList::Parity);
  ASSERT_EQ(parity.size(), 5u);
  EXPECT_EQ(parity[1], "Even");
  auto flow = configuration.Entries(ConfigList::FlowControl);
  EXPECT_EQ(flow[1], "Software");
  EXPECT_EQ(configuration.Entries(ConfigList::Speed).size(), 13u);
  EXPECT_EQ(configuration.Selected(ConfigList::Speed), 6);
  EXPECT_EQ(configuration.Entries(ConfigList::SerialPorts),
            (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"}));
}

}  // namespace
}  // namespace tevarro
