// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "settings_fixture.h"
#include "shell/configuration.h"
#include "shell/settings_store.h"

namespace tevarro {
namespace {

using namespace std::string_literals;
using testing::TwoSerialPorts;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteIni;

// One start of the program on a data directory.
struct Start {
  explicit Start(const TempDir& dir) : configuration(settings, catalogue, dir.str()) {}
  void Load() { configuration.LoadSettings(TwoSerialPorts()); }
  // The declaration order matters: members are built from top to bottom, and configuration is
  // constructed from settings and catalogue, so both have to stay above it. The tests read
  // settings after Load() to see what the configuration put there.
  Settings settings;
  MessageCatalogue catalogue;
  Configuration configuration;
};

// Looks a key up in the list a save would write, so a test compares the saved text and not the
// member behind it. An unknown key gives "<not saved>", which matches no expected value and so
// fails the test.
std::string Value(const Settings& s, const std::string& key) {
  for (const auto& [k, v] : SavedSettingValues(s)) {
    if (k == key) return v;
  }
  return "<not saved>";
}

TEST(SettingsStore, NoSettingsFileGivesTheDefaults) {
  TempDir dir;
  Start start(dir);
  start.Load();
  const Settings& s = start.settings;
  EXPECT_EQ(s.SatA, "A");
  EXPECT_EQ(s.SatB, "B");
  EXPECT_EQ(s.WindowWidth, 736);
  EXPECT_EQ(s.WindowHeight, 657);
  EXPECT_EQ(start.configuration.serial_parameters().baud, 9600);
  EXPECT_EQ(start.configuration.serial_parameters().parity, Parity::Odd);
  EXPECT_EQ(start.configuration.serial_parameters().data_bits, 7);
  EXPECT_EQ(start.configuration.serial_parameters().stop_bits, 1);
  EXPECT_EQ(start.configuration.serial_parameters().flow, FlowControl::Software);
  EXPECT_EQ(start.configuration.serial_parameters().port_name, "/dev/ttyS0");
  EXPECT_EQ(s.PestanaActiva, 0);
  EXPECT_EQ(s.RetardoBusy, 300);
  EXPECT_EQ(s.CaptureWidth, 720);
  EXPECT_EQ(s.ChannelRowCount, 1000);
  EXPECT_EQ(s.TransponderRowCount, 100);
  EXPECT_TRUE(s.languages.empty());
  // The model list is not empty even without a file: entry 0 is the custom model, worded by the
  // catalogue, and boards from the file come after it.
  ASSERT_EQ(s.models.size(), 1u);
  EXPECT_EQ(s.models[0], start.catalogue.Text(Key::CustomModel));
  EXPECT_EQ(s.SR, -1);  // index 2 of an empty list
  // dir.str() ends in a slash, as the file names appended to it need; the default folders are
  // stored without it, so the last character is cut.
  std::string folder = dir.str().substr(0, dir.str().size() - 1);
  EXPECT_EQ(s.OpenDLgInitialDir, folder);
  EXPECT_EQ(s.SaveDLgInitialDir, folder);
}

TEST(SettingsStore, ValuesTakeDefaultsBoundsAndRanges) {
  struct Case {
    const char* line;
    const char* key;
    const char* saved;
  };
  // What becomes of a bad value depends on the key. Text that is no number gives the default
  // (Velocidad=fast gives 6), a number outside a list gives no selection (13 gives -1), and
  // RetardoBusy is moved to its nearest bound (5000 gives 700, -3 gives 50). RetardoStrobe loses
  // its high bits before the bound is applied: 300 - 256 = 44 passes, while 256 becomes 0 and is
  // then raised to 1.
  const Case cases[] = {
      {"WindowWidth=700", "WindowWidth", "736"},
      {"WindowWidth=99999999999", "WindowWidth", "736"},  // not a 32-bit number: the default
      {"Form3Height=100", "Form3Height", "358"},
      {"Top=-40", "Top", "-40"},
      {"Velocidad=0x0A", "Velocidad", "10"},
      {"Velocidad=$C", "Velocidad", "12"},
      {"Velocidad=fast", "Velocidad", "6"},
      {"Velocidad=13", "Velocidad", "-1"},  // outside the list: no selection
      {"Velocidad=-5", "Velocidad", "-1"},
      {"Velocidad=", "Velocidad", "6"},
      {"RetardoBusy=5000", "RetardoBusy", "700"},
      {"RetardoBusy=-3", "RetardoBusy", "50"},
      {"RetardoStrobe=0", "RetardoStrobe", "1"},
      {"RetardoStrobe=300", "RetardoStrobe", "44"},  // kept in 8 bits first
      {"RetardoStrobe=256", "RetardoStrobe", "1"},
      {"CalidadJPEG=-1", "CalidadJPEG", "100"},
      {"RetardoEntreBytes=123456789012", "RetardoEntreBytes", "10000"},
      {"WStartBits=1", "WStartBits", "3"},
      {"TPT=31", "TPT", "31"},
      {"TPT=32", "TPT", "-1"},
      {"Pesta\xC3\xB1" "aActiva=6", "PestañaActiva", "6"},
      {"Pesta\xC3\xB1" "aActiva=8", "PestañaActiva", "0"},  // a page the window does not have
      {"Checksum=0", "Checksum", "0"},
      {"Checksum=x", "Checksum", "1"},
      {"Sat-A=  Astra 19.2  ", "Sat-A", "Astra 19.2"},
      {"Tamano=9", "Tamano", "-1"},
  };
  for (const auto& c : cases) {
    // A new directory for each case, so that no key of an earlier case is read again.
    TempDir dir;
    WriteIni(dir, "Tevarro", std::string("[TForm1]\n") + c.line + "\n");
    Start start(dir);
    start.Load();
    EXPECT_EQ(Value(start.settings, c.key), c.saved) << c.line;
  }
}

TEST(SettingsStore, CaptureSizeFollowsTamanoAndKeepsItsSizeWithoutAnItem) {
  // Only the first element names std::pair: it fixes the element type of the list, and the bare
  // braces after it convert to that type.
  for (auto [line, width] : {std::pair{"Tamano=0", 352}, {"Tamano=2", 544}, {"Tamano=7", 720}, {"Tamano=z", 720}}) {
    TempDir dir;
    WriteIni(dir, "Tevarro", std::string("[TForm1]\n") + line + "\n");
    Start start(dir);
    start.Load();
    EXPECT_EQ(start.settings.CaptureWidth, width) << line;
    EXPECT_EQ(start.settings.CaptureHeight, 576) << line;
  }
}

// The selected index counts the entries that were kept, not the digits in the key names. Idioma0
// has no file and Idioma2 is empty, so Idioma1 becomes entry 0 and IdiomaA entry 1.
TEST(SettingsStore, ListsSkipEmptyKeysAndAbsentFilesAndIndexesShift) {
  TempDir dir;
  WriteIni(dir, "Tevarro",
           "[TForm1]\n"
           "Idioma0=Klingon\n"  // no file
           "Idioma1=English\n"
           "Idioma2=\n"
           "IdiomaA=Deutsch\n"
           "Idioma15=Beyond\n"  // past the last key, Idioma14
           "Idioma=0\n"
           "FlashIC0=ChipA\n"
           "FlashIC14=ChipB\n"
           "Model0=NotAModelKey\n"
           "Model1=BoardX\n"
           "Model1E=BoardY\n"
           "SR9=Rates\n"
           "SR=0\n");
  // Beyond and NotAModelKey get files too, so only their key names can keep them out of the lists.
  // Klingon is left without one to test the absent file.
  for (const char* f : {"English", "Deutsch", "Beyond", "ChipA", "ChipB", "NotAModelKey", "BoardX", "BoardY",
                        "Rates"}) {
    WriteIni(dir, f, std::string("[") + f + "]\n");
  }
  Start start(dir);
  start.Load();
  const Settings& s = start.settings;
  EXPECT_EQ(s.languages, (std::vector<std::string>{"English", "Deutsch"}));
  EXPECT_EQ(s.Idioma, 0);  // the first entry found: English
  EXPECT_EQ(s.flash_chips, (std::vector<std::string>{"ChipA", "ChipB"}));
  EXPECT_EQ(s.models, (std::vector<std::string>{start.catalogue.Text(Key::CustomModel), "BoardX", "BoardY"}));
  EXPECT_EQ(s.symbol_rate_files, (std::vector<std::string>{"Rates"}));
  EXPECT_EQ(s.SR, 0);
}

TEST(SettingsStore, GroupsOfChoicesKeepTheLastOneSet) {
  TempDir dir;
  WriteIni(dir, "Tevarro",
           "[TForm1]\n"
           "FirmComando1=1\nFirmComando3=1\n"
           "Usar-firm-p+s-archivo=0\n"
           "Usar-firm-jtag-flash=1\nUsar-firm-jtag-archivo=0\n"
           "DirecJtag=12345678\nLongJtag=4\n");
  Start start(dir);
  start.Load();
  const Settings& s = start.settings;
  // Both commands are set to 1 in the file, yet only one may stay chosen: setting FirmComando3
  // clears FirmComando1.
  EXPECT_FALSE(s.FirmComando1);
  EXPECT_TRUE(s.FirmComando3);
  EXPECT_FALSE(s.UsarFirmPsFlash);
  EXPECT_FALSE(s.UsarFirmPsArchivo);  // all false: no choice in that group
  EXPECT_TRUE(s.UsarFirmJtagRamTable);  // the key named "flash" holds the RAM table choice
  // Its preset in DirecJtag and LongJtag: tests/jtag/test_jtag_fields.cpp.
}

TEST(SettingsStore, SaveOrderCoversExactlyTheSavedKeys) {
  std::set<std::string_view> saved;
  for (const auto& row : SettingKeys()) {
    // A ListKeys row stands for a family of numbered keys such as Idioma0 to Idioma14, which the
    // save order does not contain.
    if (row.save != SaveRule::Never && row.kind != SettingKind::ListKeys) saved.insert(row.key);
  }
  // begin() and end() come from two separate calls, so SaveOrder() has to return the same
  // container each time.
  std::set<std::string_view> ordered(SaveOrder().begin(), SaveOrder().end());
  EXPECT_EQ(saved, ordered);
  // The set drops duplicates, so a key listed twice passes the comparison above and shows only as
  // a difference in size.
  EXPECT_EQ(ordered.size(), SaveOrder().size());  // no key twice
  Settings s;
  auto values = SavedSettingValues(s);
  // Stops the test here on a wrong count, before front(), [2] and back() are used on a list that
  // may be too short.
  ASSERT_EQ(values.size(), SaveOrder().size());
  EXPECT_EQ(values.front().first, "Top");
  EXPECT_EQ(values[2].first, "WindowWidth");
  EXPECT_EQ(values.back().first, "ForzarJtag");
}

TEST(SettingsStore, SaveAndLoadRoundTripKeepsOtherLines) {
  TempDir dir;
  WriteIni(dir, "Tevarro", "; the user's note\n[TForm1]\nIdioma0=English\nTop=1\n\n[Other]\nKeep=me\n");
  WriteIni(dir, "English", "[English]\n");
  Start first(dir);
  first.Load();
  Settings& s = first.settings;
  s.Top = 120;
  s.SatA = "Hispasat 30ºW";
  s.RetardoStrobe = 77;
  s.Velocidad = 12;
  s.Tamano = 0;
  s.PestanaActiva = 5;
  ASSERT_TRUE(first.configuration.SaveSettings().empty());

  // A second start has only the file to go by, so equal values prove that they went through the
  // disk.
  Start second(dir);
  second.Load();
  EXPECT_EQ(SavedSettingValues(second.settings), SavedSettingValues(first.settings));
  std::string bytes = ReadFileBytes(dir.path() / "Tevarro.ini");
  // The settings hold UTF-8 but the file is written with one byte per character: ñ is F1 and º is
  // BA. The literal is split because the "a" that follows is a hex digit and would be read as part
  // of the escape.
  EXPECT_NE(bytes.find("Pesta\xF1" "aActiva=5"), std::string::npos);
  EXPECT_NE(bytes.find("Sat-A=Hispasat 30\xBAW"), std::string::npos);
  // rfind with position 0 can match only at the very start, so this checks that the note is still
  // the first line.
  EXPECT_EQ(bytes.rfind("; the user's note\n", 0), 0u);
  // Top is replaced in its old place with its LF ending, and the Idioma0 line stays although list
  // keys are not among the saved ones.
  EXPECT_NE(bytes.find("Idioma0=English\nTop=120\n"), std::string::npos);
  EXPECT_NE(bytes.find("[Other]\nKeep=me\n"), std::string::npos);
}

TEST(SettingsStore, FlashKeysAreWrittenOnlyWithTheCustomModel) {
  TempDir dir;
  WriteIni(dir, "Tevarro", "[TForm1]\nModel1=BoardX\nModel=1\nFlash1Start=11111111\nFlash2Type=7\n");
  WriteIni(dir, "BoardX", "[BoardX]\nFlash1Start=7FE00000\n");
  {
    Start start(dir);
    start.Load();
    // Entry 1 is BoardX, because entry 0 is the custom model.
    ASSERT_EQ(start.settings.Model, 1);
    ASSERT_TRUE(start.configuration.SaveSettings().empty());
    std::string bytes = ReadFileBytes(dir.path() / "Tevarro.ini");
    EXPECT_NE(bytes.find("Flash1Start=11111111"), std::string::npos);  // left as it was
    EXPECT_NE(bytes.find("Flash2Type=7"), std::string::npos);
  }
  Start start(dir);
  start.Load();
  // Choosing the custom model keeps the address that BoardX brought in, so the next save replaces
  // 11111111 with 7FE00000.
  start.configuration.ChooseModel(0);
  ASSERT_TRUE(start.configuration.SaveSettings().empty());
  std::string bytes = ReadFileBytes(dir.path() / "Tevarro.ini");
  EXPECT_NE(bytes.find("Flash1Start=7FE00000"), std::string::npos);  // the values the fields show
  EXPECT_NE(bytes.find("Flash2Type=-1"), std::string::npos);        // no flash chip listed
  EXPECT_NE(bytes.find("Model=0"), std::string::npos);
}

TEST(SettingsStore, CorruptFileReadsAsDefaults) {
  TempDir dir;
  // The s suffix keeps the whole literal: it begins with a NUL byte, at which a plain C string
  // would end.
  std::string junk = "\x00\xFF[TForm1\n=\n==\n[TForm1]\nVelocidad\nSat-A=\x01\n"s;
  // 37 is odd, so i * 37 runs through all 256 byte values in every 256 steps, line feeds, brackets
  // and equals signs included.
  for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 37) & 0xFF);
  junk += "\n[TForm1]\nVelocidad=2\n";  // a second section of the same name is not read
  testing::WriteFileBytes(dir.path() / "Tevarro.ini", junk);
  Start start(dir);
  start.Load();
  EXPECT_EQ(start.settings.Velocidad, 6);
  EXPECT_EQ(start.settings.SatA, "A");  // a control character is trimmed away: the default
}

TEST(SettingsStore, AFailedSaveSaysWhyAndKeepsTheFile) {
  TempDir dir;
  Settings settings;
  // The slash is added by hand because SaveSettingsFile is given directories in the form of
  // dir.str(), which ends in one.
  const Message error = SaveSettingsFile(settings, (dir.path() / "missing").string() + "/");
  EXPECT_TRUE(error.Mentions(OwnText::DataDirMissing)) << Render(error, nullptr);
  // A settings file that exists but cannot be read is not replaced by one without its lines.
  std::filesystem::create_directory(dir.path() / "Tevarro.ini");
  const Message kept = SaveSettingsFile(settings, dir.str());
  // The reason is a message carried inside the outer one, and Mentions() has to find both.
  EXPECT_TRUE(kept.Mentions(OwnText::SettingsFileKept) && kept.Mentions(OwnText::FileIsAFolder))
      << Render(kept, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Tevarro.ini"));
}

TEST(SettingsStore, ListKeyNamesAreHexadecimal) {
  EXPECT_EQ(ListKeyName("Idioma", 9), "Idioma9");
  EXPECT_EQ(ListKeyName("Idioma", 10), "IdiomaA");
  // Index 20 is 14 in hexadecimal, so Idioma14 is the 21st key and not the 15th; likewise 30 gives
  // 1E.
  EXPECT_EQ(ListKeyName("Idioma", 20), "Idioma14");
  EXPECT_EQ(ListKeyName("Model", 30), "Model1E");
}

}  // namespace
}  // namespace tevarro
