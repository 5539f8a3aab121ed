// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "shell/configuration.h"
#include "shell/data_dir.h"
#include "shell/ini_file.h"
#include "shell/settings_store.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

namespace fs = std::filesystem;

// A message as an English-speaking bench reads it.
std::string English(const Message& message) {
  MessageCatalogue english;
  english.SetLocale("en");
  return Render(message, english);
}

// Everything under a folder, as relative paths, to see that nothing was written.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    out.push_back(fs::relative(it->path(), root).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// An installed layout under a temporary prefix (prefix/bin, prefix/share/tevarro/INIs) and a user
// whose configuration folder is empty.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) saved_ = x;
    setenv("XDG_CONFIG_HOME", (tmp_.path() / "config").c_str(), 1);
    fs::create_directories(bin_);
    fs::create_directories(shipped_);
  }
  void TearDown() override {
    if (saved_.empty()) {
      unsetenv("XDG_CONFIG_HOME");
    } else {
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    }
  }
  DataDirLocation Start() {
    return LocateDataDir(bin_.string(), ShippedCopyPlaces(bin_.string(), "/nonexistent/share/tevarro/INIs"));
  }
  fs::path UserDir() const { return tmp_.path() / "config" / "tevarro" / "INIs"; }
  void Ship(const std::string& name, const std::string& bytes) { testing::WriteFileBytes(shipped_ / name, bytes); }
  void Own(const std::string& name, const std::string& bytes) {
    fs::create_directories(UserDir());
    testing::WriteFileBytes(UserDir() / name, bytes);
  }

  // A start as either program makes it: settings and language read from the located folders.
  struct Started {
    Settings settings;
    MessageCatalogue catalogue;
  };
  std::unique_ptr<Started> Load(const LocaleEnvironment& locale = {"", "", "es_ES.UTF-8"}) {
    auto started = std::make_unique<Started>();
    Configuration configuration(started->settings, started->catalogue, Start().Folders());
    configuration.LoadSettings({}, locale);
    return started;
  }

  testing::TempDir tmp_;
  fs::path bin_ = tmp_.path() / "prefix" / "bin";
  fs::path shipped_ = tmp_.path() / "prefix" / "share" / "tevarro" / "INIs";
  std::string saved_;
};

TEST_F(DataDirTest, APortableCopyUsesTheFolderBesideTheProgramAsItIs) {
  fs::create_directories(bin_ / "INIs");
  Ship("English.ini", "[English]\r\n");
  DataDirLocation where = Start();
  EXPECT_EQ(where.dir, (bin_ / "INIs").string() + "/");
  EXPECT_TRUE(where.beside_program);
  const DataFolders folders = where.Folders();
  EXPECT_EQ(folders.user_dir(), where.dir);
  EXPECT_EQ(folders.shipped_dir(), "");
  EXPECT_FALSE(folders.Has("English.ini"));
  EXPECT_FALSE(fs::exists(UserDir()));
}

TEST_F(DataDirTest, TheShippedCopyIsFoundFromTheProgramsFolderThenAtTheConfiguredPlace) {
  EXPECT_EQ(ShippedCopyPlaces("/opt/t/bin", "/usr/local/share/tevarro/INIs"),
            (std::vector<std::string>{"/opt/t/share/tevarro/INIs", "/usr/local/share/tevarro/INIs"}));
  EXPECT_EQ(ShippedCopyPlaces("/usr/bin", "/usr/share/tevarro/INIs/"),
            (std::vector<std::string>{"/usr/share/tevarro/INIs"}));

  DataDirLocation where = Start();
  EXPECT_EQ(where.dir, UserDir().string() + "/");
  EXPECT_EQ(where.shipped_copy, shipped_.string());
  EXPECT_EQ(where.Folders().shipped_dir(), shipped_.string() + "/");
  EXPECT_TRUE(where.problems.empty());
}

// Locating the folder and reading everything from it, as "settings show" does, leaves the user's
// configuration folder as it was: not even created.
TEST_F(DataDirTest, LookingAndReadingWriteNothing) {
  Ship("Tevarro.ini", "[TForm1]\r\nIdioma0=English\r\nSR0=SR_Astra\r\nSR=0\r\n");
  Ship("English.ini", "[English]\r\nLocale=en\r\n");
  Ship("SR_Astra.ini", "[SR_Astra]\r\nvalue00=27500\r\n");
  auto started = Load();
  EXPECT_EQ(started->settings.languages, (std::vector<std::string>{"English"}));
  EXPECT_EQ(started->settings.SymbolRateTable[0], 27500);
  EXPECT_TRUE(DataDirNotice(Start(), FindDataDirGaps(Start().Folders())).empty());
  EXPECT_FALSE(fs::exists(tmp_.path() / "config"));
}

// A file of the user's folder wins whatever it is (a file, a link, even a broken one); any other
// name is read from the shipped folder; a name with a folder in it is never looked up there.
TEST_F(DataDirTest, TheUsersFileOfANameWinsElseTheShippedOne) {
  Ship("A.ini", "shipped");
  Ship("B.ini", "shipped");
  Ship("C.ini", "shipped");
  Own("A.ini", "mine");
  fs::create_symlink(tmp_.path() / "nowhere.ini", UserDir() / "B.ini");
  fs::create_directories(shipped_ / "sub");
  Ship("sub/D.ini", "shipped");
  const DataFolders folders = Start().Folders();
  struct Case {
    const char* name;
    fs::path read_from;
    bool has;
  };
  const Case cases[] = {
      {"A.ini", UserDir() / "A.ini", true},
      {"B.ini", UserDir() / "B.ini", false},
      {"C.ini", shipped_ / "C.ini", true},
      {"Absent.ini", UserDir() / "Absent.ini", false},
      {"sub/D.ini", UserDir() / "sub/D.ini", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folders.ReadPath(c.name), c.read_from.string()) << c.name;
    EXPECT_EQ(folders.Has(c.name), c.has) << c.name;
  }
  EXPECT_EQ(folders.WritePath("C.ini"), (UserDir() / "C.ini").string());
}

// The file an upgrade replaces reaches a user who never made that file their own; a user's own
// copy keeps winning, and no start touches it.
TEST_F(DataDirTest, AnUpgradedShippedFileReachesTheUserUnlessTheUserHasTheirOwn) {
  Ship("Tevarro.ini", "[TForm1]\r\nIdioma0=English\r\nIdioma=0\r\n");
  Ship("English.ini", "[English]\r\nLocale=en\r\ntraduc52=Receive\r\n");
  EXPECT_EQ(Load()->catalogue.Text(Key::ReceiveCaption), "Receive");

  Ship("English.ini", "[English]\r\nLocale=en\r\ntraduc52=Read\r\n");
  EXPECT_EQ(Load()->catalogue.Text(Key::ReceiveCaption), "Read");

  const std::string mine = "[English]\r\nLocale=en\r\ntraduc52=Fetch\r\n";
  Own("English.ini", mine);
  Ship("English.ini", "[English]\r\nLocale=en\r\ntraduc52=Read from the decoder\r\n");
  EXPECT_EQ(Load()->catalogue.Text(Key::ReceiveCaption), "Fetch");
  EXPECT_EQ(testing::ReadFileBytes(UserDir() / "English.ini"), mine);
}

// The user's settings file over the shipped one: a value the user has is theirs, any other the
// shipped one; a list is taken whole from the file that has any key of it.
TEST_F(DataDirTest, TheUsersSettingsLieOverTheShippedOnesKeyByKeyAndListByList) {
  Ship("Tevarro.ini",
       "[TForm1]\r\nIdioma0=Castellano\r\nIdioma1=English\r\nSR0=SR_Astra\r\nSR1=SR_Hotbird\r\n"
       "FlashIC0=ChipA\r\nModel=1\r\nModel1=Board\r\nRetardoBusy=400\r\nTop=5\r\n");
  Own("Tevarro.ini", "[TForm1]\r\nTop=10\r\nRetardoBusy=\r\nSR0=SR_Mine\r\nSR=0\r\n");
  for (const char* name : {"Castellano", "English", "SR_Astra", "SR_Hotbird", "ChipA", "Board"}) {
    Ship(std::string(name) + ".ini", "[" + std::string(name) + "]\r\n");
  }
  Own("SR_Mine.ini", "[SR_Mine]\r\nvalue00=1000\r\n");

  auto started = Load();
  const Settings& s = started->settings;
  EXPECT_EQ(s.Top, 10);
  EXPECT_EQ(s.RetardoBusy, 400);  // an empty value counts as missing
  EXPECT_EQ(s.languages, (std::vector<std::string>{"Castellano", "English"}));
  EXPECT_EQ(s.symbol_rate_files, (std::vector<std::string>{"SR_Mine"}));
  EXPECT_EQ(s.SymbolRateTable[0], 1000);
  EXPECT_EQ(s.flash_chips, (std::vector<std::string>{"ChipA"}));
  EXPECT_EQ(s.Model, 1);

  // An upgrade that ships another chip and language reaches the lists the user left alone.
  Ship("Tevarro.ini",
       "[TForm1]\r\nIdioma0=Castellano\r\nIdioma1=English\r\nIdioma2=Deutsch\r\nSR0=SR_Astra\r\n"
       "FlashIC0=ChipA\r\nFlashIC1=ChipB\r\nModel=1\r\nModel1=Board\r\n");
  Ship("Deutsch.ini", "[Deutsch]\r\n");
  Ship("ChipB.ini", "[ChipB]\r\n");
  started = Load();
  EXPECT_EQ(started->settings.languages, (std::vector<std::string>{"Castellano", "English", "Deutsch"}));
  EXPECT_EQ(started->settings.flash_chips, (std::vector<std::string>{"ChipA", "ChipB"}));
  EXPECT_EQ(started->settings.symbol_rate_files, (std::vector<std::string>{"SR_Mine"}));
}

// The first save makes the user's folder, private to the user, and writes the user's settings
// only: the lists stay the shipped file's, so later upgrades still reach them.
TEST_F(DataDirTest, TheFirstSaveMakesThePrivateUserFolderAndKeepsTheListsShipped) {
  Ship("Tevarro.ini", "[TForm1]\r\nIdioma0=English\r\n");
  Ship("English.ini", "[English]\r\n");
  Settings settings;
  MessageCatalogue catalogue;
  Configuration configuration(settings, catalogue, Start().Folders());
  configuration.LoadSettings({}, {"", "", "C"});
  ASSERT_FALSE(fs::exists(UserDir()));
  EXPECT_TRUE(configuration.SaveSettings().empty());

  struct stat st {};
  ASSERT_EQ(::stat(UserDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Tree(UserDir()), (std::vector<std::string>{"Tevarro.ini"}));
  IniFile saved = IniFile::Load((UserDir() / "Tevarro.ini").string());
  EXPECT_TRUE(saved.HasKey("TForm1", "Idioma"));
  EXPECT_FALSE(saved.HasKey("TForm1", "Idioma0"));
  EXPECT_EQ(testing::ReadFileBytes(shipped_ / "Tevarro.ini"), "[TForm1]\r\nIdioma0=English\r\n");
}

// A folder named on the command line is never made: a save into one that is missing fails.
TEST_F(DataDirTest, ASingleFolderThatIsMissingIsNotMadeByASave) {
  const fs::path missing = tmp_.path() / "missing";
  Message error;
  EXPECT_FALSE(DataFolders(missing.string()).PrepareUserDir(error));
  EXPECT_EQ(error, Message(OwnText::DataDirMissing, {missing.string() + "/"})) << English(error);
  Settings settings;
  EXPECT_FALSE(SaveSettingsFile(settings, DataFolders(missing.string())).empty());
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(DataDirTest, TheNoticeNamesWhatIsMissingTheFolderAndWhereTheShippedCopyWasLookedFor) {
  // Nothing shipped at all: both gaps, both places named.
  fs::remove_all(tmp_.path() / "prefix" / "share");
  DataDirLocation where = Start();
  DataDirGaps gaps = FindDataDirGaps(where.Folders());
  EXPECT_TRUE(gaps.no_language);
  EXPECT_TRUE(gaps.no_symbol_rates);
  std::string notice = English(DataDirNotice(where, gaps));
  for (const std::string& part : {where.dir, std::string("no language file"), std::string("no symbol-rate file"),
                                  shipped_.string(), std::string("/nonexistent/share/tevarro/INIs")}) {
    EXPECT_NE(notice.find(part), std::string::npos) << part << " not in: " << notice;
  }

  // A complete shipped copy: nothing to say.
  fs::create_directories(shipped_);
  Ship("Tevarro.ini", "[TForm1]\r\nIdioma0=English\r\nSR0=SR_Astra\r\n");
  Ship("English.ini", "[English]\r\n");
  Ship("SR_Astra.ini", "[SR_Astra]\r\n");
  where = Start();
  EXPECT_TRUE(DataDirNotice(where, FindDataDirGaps(where.Folders())).empty());

  // The user's own list names a symbol-rate file that neither folder has.
  Own("Tevarro.ini", "[TForm1]\r\nSR0=SR_Gone\r\n");
  where = Start();
  gaps = FindDataDirGaps(where.Folders());
  EXPECT_FALSE(gaps.no_language);
  notice = English(DataDirNotice(where, gaps));
  EXPECT_EQ(notice.find("language"), std::string::npos) << notice;
  EXPECT_NE(notice.find("no symbol-rate file"), std::string::npos) << notice;
  EXPECT_NE(notice.find(shipped_.string()), std::string::npos) << notice;
}

}  // namespace
}  // namespace tevarro
