// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli tables export and tables edit, run as processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run_process.h"
#include "sim/demo_tables.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// Runs the CLI's table commands as child processes on a demo flash image and checks exit codes,
// error text and written files. The constructor gives each test fresh directories holding the
// shipped data and the demo image. Tests pass their arguments through Cli; edits are saved to a
// separate file, which Export turns back into text so that Line can pick out single slots. Exit
// code 1 is expected when the input gives no table, 2 when the command line is refused.
class CliTablesTest : public ::testing::Test {
 protected:
  CliTablesTest() {
    CopyShippedData(data.path());
    const auto demo = sim::DemoFlashTableImage();
    demo_bytes.assign(demo.begin(), demo.end());
    WriteFileBytes(demo_path, demo_bytes);
  }
  ProcessResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return RunProcess(args, "");
  }
  // The text export's line for slot (1-based), without its CR LF.
  std::string Line(const std::string& text, int slot) {
    std::size_t at = 0;
    for (int i = 0; i < slot && at != std::string::npos; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at, text.find("\r\n", at) - at);
  }
  std::string Export(const std::string& image, const std::string& page = "channels") {
    auto r = Cli({"tables", "export", image, "--kind", "flash", "--page", page, "--format", "txt", "-o",
                  work.str() + "x.txt"});
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
    // function returning a string.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFileBytes(work.path() / "x.txt");
  }
  // Must stay declared before demo_path, whose initialiser calls work.str(); members are
  // initialised in declaration order.
  TempDir data, work;
  std::string demo_path = work.str() + "demo.bin";
  std::string demo_bytes;
};

TEST_F(CliTablesTest, ExportsEachPageAsTextOrHtml) {
  std::string text = Export(demo_path);
  // The header takes one of these line ends, which leaves 999 for slots; the transponder page
  // below has 99 in the same way.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1000);
  EXPECT_EQ(Line(text, 0).substr(0, 8), "\tNOMBRE\t");
  EXPECT_EQ(Line(text, 1), "1\tCanal Uno\t1\t101\t160\t80\t0\t0\t160\t06\tA\t");
  std::string transponders = Export(demo_path, "transponders");
  EXPECT_EQ(std::count(transponders.begin(), transponders.end(), '\n'), 100);
  EXPECT_EQ(Line(transponders, 5).substr(0, 14), "5\t1588000\t2101");

  auto r = Cli({"tables", "export", demo_path, "--kind", "ram", "--page", "channels", "--format", "html", "-o",
                work.str() + "ram.htm"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string html = ReadFileBytes(work.path() / "ram.htm");
  EXPECT_EQ(html.rfind("<table bgcolor=#FFFFFF>", 0), 0u);

  r = Cli({"tables", "export", demo_path, "--kind", "flash", "--page", "channels", "--format", "csv", "-o",
           work.str() + "list.csv"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string csv = ReadFileBytes(work.path() / "list.csv");
  EXPECT_EQ(Line(csv, 0), ",NOMBRE,TRSP,SID,VPID,APID,VECM,AECM,PCR,STA,SAT");
  // Same fields as the text row for slot 1, but with no separator after the last one.
  EXPECT_EQ(Line(csv, 1), "1,Canal Uno,1,101,160,80,0,0,160,06,A");
}

TEST_F(CliTablesTest, FailuresAndWrongCommandLines) {
  WriteFileBytes(work.path() / "zeros.bin", std::string(0x20000, '\0'));
  auto r = Cli({"tables", "export", work.str() + "zeros.bin", "--kind", "flash", "--page", "channels", "--format",
                "txt", "-o", work.str() + "out.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("No se ha encontrado ninguna tabla de canales"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(work.path() / "out.txt"));

  r = Cli({"tables", "export", work.str() + "missing.bin", "--kind", "flash", "--page", "channels", "--format", "txt",
           "-o", work.str() + "out.txt"});
  EXPECT_EQ(r.exit_code, 1);

  // The ram kind is accepted with the channels page in the test above; with transponders it counts
  // as a wrong command line.
  r = Cli({"tables", "export", demo_path, "--kind", "ram", "--page", "transponders", "--format", "txt", "-o",
           work.str() + "out.txt"});
  EXPECT_EQ(r.exit_code, 2);
  r = Cli({"tables", "edit", demo_path, "--kind", "flash", "--op", "move channels 5-3 to 1", "-o", work.str() + "o.bin"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("5-3"), std::string::npos);
  r = Cli({"tables", "edit", demo_path, "--kind", "flash", "--op", "explode channels 1", "-o", work.str() + "o.bin"});
  EXPECT_EQ(r.exit_code, 2);
  // Checked after both refused edits, since they name the same output file.
  EXPECT_FALSE(std::filesystem::exists(work.path() / "o.bin"));
  r = Cli({"tables", "export", demo_path, "--kind", "flash", "--page", "channels", "--format", "txt",
           "--tcs-position", "50000", "-o", work.str() + "out.txt"});
  EXPECT_EQ(r.exit_code, 0) << "a single table is taken whatever the option says";
}

TEST_F(CliTablesTest, EditAppliesOperationsInOrderAndSaves) {
  const std::string out = work.str() + "edited.bin";
  // Order matters. The copy takes Canal Uno and Canal Dos before the move puts slot 3 first and
  // shifts them down, and the flag and encryption ranges count slots as they are after that move.
  auto r = Cli({"tables", "edit", demo_path, "--kind", "flash",
                "--op", "copy channels 1-2",
                "--op", "paste channels 49",
                "--op", "move channels 3-3 to 1",
                "--op", "drag transponders 2 to 1",
                "--op", "flag 1-2 favourite off",
                "--op", "encryption 2-2 seca",
                "--op", "position tcs 60000",
                "-o", out});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string text = Export(out);
  EXPECT_EQ(Line(text, 1).substr(0, 15), "1\tNoticias 24h\t");
  EXPECT_EQ(Line(text, 1).substr(0, 32), "1\tNoticias 24h\t2\t103\t162\t82\t0\t0\t");
  EXPECT_EQ(Line(text, 1).substr(Line(text, 1).size() - 6), "\t04\tA\t");
  EXPECT_EQ(Line(text, 2).substr(0, 12), "2\tCanal Uno\t");
  // Canal Uno started with 06 in slot 1: favourite off makes it 04, then seca makes it 24.
  EXPECT_NE(Line(text, 2).find("\t24\tA\t"), std::string::npos);  // Seca, active
  EXPECT_EQ(Line(text, 49).substr(0, 13), "49\tCanal Uno\t");
  EXPECT_EQ(Line(text, 50).substr(0, 13), "50\tCanal Dos\t");
  // The channel table moved to section 6; transponders 1 and 2 swapped, their channels followed.
  std::string saved = ReadFileBytes(out);
  ASSERT_EQ(saved.size(), demo_bytes.size());
  // The position is read as hexadecimal and the tag lies 32 bytes into the table: 0x60000 + 0x20 =
  // 0x60020.
  EXPECT_EQ(saved.substr(0x60020, 3), "TCS");
  // The old place must have lost its tag, which shows a move and not a second copy.
  EXPECT_EQ(saved.substr(sim::kDemoChannelTableAt + 32, 3), std::string(3, '\0'));
  EXPECT_EQ(Line(Export(out, "transponders"), 1).substr(0, 15), "1\t1847000\t1002\t");
}

TEST_F(CliTablesTest, AppendFillsTheFreeSlots) {
  const std::string out = work.str() + "appended.bin";
  // The image is appended to itself, so every entry is a duplicate; the checks expect new slots
  // for them, not a merge with the existing ones.
  auto r = Cli({"tables", "edit", demo_path, "--kind", "flash", "--append", demo_path, "-o", out});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string text = Export(out);
  EXPECT_EQ(Line(text, 49).substr(0, 14), "49\tCanal Uno\t7");  // transponder 1 of the file is slot 7
  std::string transponders = Export(out, "transponders");
  EXPECT_EQ(Line(transponders, 7).substr(0, 15), "7\t1612000\t1001\t");
}

}  // namespace
}  // namespace tevarro::testing
