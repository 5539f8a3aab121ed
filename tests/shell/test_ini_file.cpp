// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "shell/ini_file.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

using namespace std::string_literals;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(IniFile, ReadsSectionsKeysAndValuesByTheRules) {
  IniFile ini = IniFile::FromText(
      "top=outside\n"
      "  [tform1]  \n"
      "  Top  =  12  \n"
      "top=lower case is another key\n"
      "Empty=\n"
      "Eq=a=b\n"
      "no equals sign here\n"
      "[Other]\n"
      "Top=99\n");
  EXPECT_EQ(ini.ReadInteger("TForm1", "Top", -1), 12);
  EXPECT_EQ(ini.ReadString("TForm1", "top", ""), "lower case is another key");
  EXPECT_EQ(ini.ReadString("TFORM1", "Empty", "dflt"), "dflt");  // empty value counts as missing
  EXPECT_EQ(ini.ReadString("TForm1", "Eq", ""), "a=b");           // split at the first "="
  EXPECT_EQ(ini.ReadString("TForm1", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("Other", "Top", -1), 99);
  EXPECT_EQ(ini.ReadInteger("Absent", "Top", -1), -1);
  EXPECT_TRUE(ini.HasKey("TForm1", "Empty"));
  EXPECT_FALSE(ini.HasSection("Nowhere"));
}

TEST(IniFile, IntegerForms) {
  struct Case {
    const char* text;
    std::int64_t expected;  // 77 is the default given
  };
  const Case cases[] = {
      {"10", 10},     {"-10", -10},  {"+7", 7},       {"$1F", 31},      {"$1f", 31},
      {"0x0A", 10},   {"0X0a", 10},  {"0x", 77},      {"$", 77},        {"12a", 77},
      {"abc", 77},    {"1 2", 77},   {"- 1", 77},     {"0x1G", 77},     {"-$10", -16},
      {"00012", 12},  {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", 77},  {"99999999999999999999999999", 77}, {"$10000000000000000", 77},
      {"1.5", 77},
  };
  for (const auto& c : cases) {
    IniFile ini = IniFile::FromText(std::string("[S]\nK=") + c.text + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", 77), c.expected) << c.text;
  }
}

TEST(IniFile, BooleansAreIntegers) {
  IniFile ini = IniFile::FromText("[S]\nA=1\nB=0\nC=5\nD=yes\nE=\n");
  EXPECT_TRUE(ini.ReadBool("S", "A", false));
  EXPECT_FALSE(ini.ReadBool("S", "B", true));
  EXPECT_TRUE(ini.ReadBool("S", "C", false));
  EXPECT_TRUE(ini.ReadBool("S", "D", true));  // not a number: the default
  EXPECT_FALSE(ini.ReadBool("S", "E", false));
}

TEST(IniFile, WritesInPlaceIntoTheSectionOrAsANewSection) {
  IniFile ini = IniFile::FromText("[A]\nx=1\ny=2\n\n[B]\nz=3\n");
  ini.WriteInteger("a", "y", 20);        // replaced in place, section found regardless of case
  ini.WriteString("A", "w", "new");      // inserted as the last line of A, before [B]
  ini.WriteBool("B", "flag", true);      // last line of the file's last section
  ini.WriteString("C", "k", "v");        // a missing section is appended
  std::vector<std::string> expected = {"[A]", "x=1", "y=20", "", "w=new", "[B]", "z=3", "flag=1", "", "[C]", "k=v"};
  EXPECT_EQ(ini.Lines(), expected);
}

// A missing section is appended as an empty line, its header and the key, the first section of an
// empty file too: a new file and one that had its sections appended one by one read the same.
TEST(IniFile, NewFileGetsTheSameBytesAsOneThatGrewSectionBySection) {
  IniFile ini;
  ini.WriteInteger("TForm1", "Top", 5);
  std::vector<std::string> expected = {"", "[TForm1]", "Top=5"};
  EXPECT_EQ(ini.Lines(), expected);
  ini.WriteInteger("Other", "A", 1);
  IniFile grown = IniFile::FromBytes("\r\n[TForm1]\r\nTop=5\r\n");
  grown.WriteInteger("Other", "A", 1);
  EXPECT_EQ(ini.ToBytes(), grown.ToBytes());
  EXPECT_EQ(ini.ToBytes(), "\r\n[TForm1]\r\nTop=5\r\n\r\n[Other]\r\nA=1\r\n");
}

// The lookups of a file that has been written to must be those of the same lines read afresh:
// inserting a key moves every later section and key down a line.
TEST(IniFile, LookupsAfterEveryWriteMatchTheLinesReadAfresh) {
  IniFile ini = IniFile::FromText("x=before any section\n[A]\nk=1\n[B]\nk=2\n[a]\nk=shadowed\nm=3\n[C]\n[q=open\n");
  struct Write {
    const char* section;
    const char* key;
    const char* value;
  };
  const Write writes[] = {
      {"A", "new", "inserted before [B]"}, {"B", "k", "replaced"},     {"A", "k", "1b"},
      {"b", "other", "case-folded section"}, {"C", "first", "empty section"}, {"D", "k", "appended"},
      {"A", "[h", "x]"},                     // the inserted line is itself a header
      {"B", "k", "]"},                       // "k=]" is no header: no "[" in front
      {"[h=x]", "k", "into the new header"}, {"A", "eq=sign", "never found again"},
      {"A", "cr\r", "written as \"cr \""}, {"A", "cr", "a key of its own"},
      {"C", "[q", "closed]"},                // a key line replaced in place becomes a header
      {"D", "z", "last"},
  };
  const char* probes[][2] = {{"A", "k"}, {"A", "new"}, {"B", "k"}, {"B", "other"}, {"a", "m"},
                             {"C", "first"}, {"D", "k"}, {"D", "z"}, {"[h=x]", "k"}, {"h=x", "k"},
                             {"A", "eq=sign"}, {"A", "cr"}, {"A", "x"}, {"", "x"}, {"C", "k"},
                             {"q=closed", "first"}, {"C", "[q"}};
  for (const Write& w : writes) {
    ini.WriteString(w.section, w.key, w.value);
    std::string text;
    for (const auto& line : ini.Lines()) text += line + "\n";
    const IniFile fresh = IniFile::FromText(text);
    for (const auto& [section, key] : probes) {
      SCOPED_TRACE(std::string("after ") + w.section + "/" + w.key + ", probing " + section + "/" + key);
      EXPECT_EQ(ini.ReadString(section, key, "<none>"), fresh.ReadString(section, key, "<none>"));
      EXPECT_EQ(ini.HasSection(section), fresh.HasSection(section));
      EXPECT_EQ(ini.SectionValues(section), fresh.SectionValues(section));
    }
  }
  EXPECT_EQ(ini.ReadString("A", "new", ""), "inserted before [B]");
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1b");
  EXPECT_EQ(ini.ReadString("B", "other", ""), "case-folded section");
  EXPECT_EQ(ini.ReadString("D", "z", ""), "last");
}

TEST(IniFile, ValuesCannotBreakIntoNewLines) {
  IniFile ini;
  ini.WriteString("S", "K", "one\r\n[Evil]\nX=1");
  EXPECT_EQ(ini.Lines().size(), 3u);  // the empty line, the header and the key
  EXPECT_FALSE(ini.HasSection("Evil"));
}

TEST(IniFile, Cp1252KeyRoundTripKeepsUntouchedLinesByteForByte) {
  TempDir dir;
  auto path = dir.path() / "Tevarro.ini";
  const std::string original =
      "; comment \x80\x81\x9D\r\n"
      "[TForm1]\r\n"
      "Pesta\xF1" "aActiva=3\r\n"
      "Sat-A=Hispasat 30\xBA" "W\r\n"
      "junk\x01\x02\xFF=\x00x\r\n"s;
  WriteFileBytes(path, original);
  IniFile ini = IniFile::Load(path.string());
  EXPECT_EQ(ini.ReadInteger("TForm1", "PestañaActiva", -1), 3);
  EXPECT_EQ(ini.ReadString("TForm1", "Sat-A", ""), "Hispasat 30ºW");
  ini.WriteInteger("TForm1", "PestañaActiva", 6);
  ini.WriteString("TForm1", "Sat-B", "Astra 19,2ºE");
  Message error;
  ASSERT_TRUE(ini.Save(path.string(), error)) << Render(error, nullptr);
  std::string expected = original;
  expected.replace(expected.find("=3"), 2, "=6");
  expected += "Sat-B=Astra 19,2\xBA" "E\r\n";
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(IniFile, LineEndsFollowTheFile) {
  IniFile lf = IniFile::FromBytes("[S]\nA=1\n");
  EXPECT_EQ(lf.ToBytes(), "[S]\nA=1\n");
  IniFile mixed = IniFile::FromBytes("[S]\r\nA=1\nB=2\rC=3");  // CR LF, LF, lone CR, no end at all
  std::vector<std::string> lines = {"[S]", "A=1", "B=2", "C=3"};
  EXPECT_EQ(mixed.Lines(), lines);
  EXPECT_EQ(mixed.ToBytes(), "[S]\r\nA=1\r\nB=2\r\nC=3\r\n");
  IniFile fresh;
  fresh.WriteString("S", "A", "1");
  EXPECT_EQ(fresh.ToBytes(), "\r\n[S]\r\nA=1\r\n");
}

TEST(IniFile, MissingOrUnreadableFileReadsAsEmpty) {
  TempDir dir;
  EXPECT_TRUE(IniFile::Load((dir.path() / "absent.ini").string()).Lines().empty());
  EXPECT_TRUE(IniFile::Load(dir.path().string()).Lines().empty());  // a folder, not a file
}

TEST(IniFile, FailedSaveLeavesTheOldFileAndSaysWhy) {
  TempDir dir;
  IniFile ini;
  ini.WriteString("S", "K", "V");
  Message error;
  EXPECT_FALSE(ini.Save((dir.path() / "no-such-folder" / "x.ini").string(), error));
  EXPECT_FALSE(error.empty());
}

TEST(IniFile, SurvivesJunk) {
  std::string junk;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    junk += static_cast<char>(seed >> 24);
  }
  junk += "\n[S]\nK=" + std::string(100000, '9') + "\nL=" + std::string(300000, 'x') + "\n";
  IniFile ini = IniFile::FromBytes(junk);
  EXPECT_EQ(ini.ReadInteger("S", "K", 4), 4);  // absurd number: the default
  EXPECT_EQ(ini.ReadString("S", "L", "").size(), 300000u);
  ini.WriteInteger("S", "K", 1);
  EXPECT_EQ(IniFile::FromBytes(ini.ToBytes()).ReadInteger("S", "K", 4), 1);
}

}  // namespace
}  // namespace tevarro
