// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli eeprom, run as a process: the contract of convert, fields, read, write and verify.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "run_process.h"
#include "shell/hex.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// Each step runs the command-line program as a process of its own and checks its exit status, its
// two output streams and the files it leaves. Files in the work folder carry one command's result
// into the next, so a later check rests on the earlier runs and ASSERT stops the test when one of
// those fails. The simulated decoder's EEPROM outlives a process through the folder given to
// --sim-state, which the write-and-verify test therefore passes to each run that talks to the
// decoder.
class CliEepromTest : public ::testing::Test {
 protected:
  ProcessResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return RunProcess(args, "");
  }
  // No separator is added here: the folder string must bring its own at the end.
  std::string Path(const std::string& name) const { return work.str() + name; }
  // KEY -> "SHOWN\tBOX" from the fields listing.
  static std::map<std::string, std::string> Listing(const std::string& out) {
    std::map<std::string, std::string> fields;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      // Only the first tab splits, so "country\tITA\t495441" becomes country -> "ITA\t495441", and
      // an empty last column leaves a trailing tab in the value. A line without a tab would map to
      // itself, since npos + 1 wraps to 0. A repeated key keeps its last line, so the map's size
      // counts distinct keys.
      auto tab = line.find('\t');
      fields[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return fields;
  }
  TempDir data;
  TempDir work;
};

TEST_F(CliEepromTest, ReadThenConvertThenFields) {
  auto read = Cli({"eeprom", "read", "--port", "sim", "-o", Path("demo.txt"), "--to", "tevarro"});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  // Standard output carries the commands sent to the decoder, beginning with the row at 000; the
  // success message goes to standard error.
  EXPECT_EQ(read.out.substr(0, 12), "%EE?00010F1\n");
  EXPECT_EQ(std::filesystem::file_size(Path("demo.txt")), 5758u);
  EXPECT_EQ(read.err, "tevarro-cli: ¡ Eeprom leída con éxito !\n");

  auto convert = Cli({"eeprom", "convert", Path("demo.txt"), Path("demo.bin"), "--from", "tevarro", "--to", "bin"});
  ASSERT_EQ(convert.exit_code, 0) << convert.err;
  EXPECT_EQ(std::filesystem::file_size(Path("demo.bin")), 2048u);

  // Choosing "otro" opens the diseqc box, which --type needs before it can fill it; typing into
  // the closed box is a usage error, tested below. The typed 1 is listed as 0001.
  auto fields = Cli({"eeprom", "fields", Path("demo.bin"), "--from", "bin", "--choose", "diseqc=otro", "--type",
                     "diseqc=1", "--choose", "country=ITA", "-o", Path("edited.txt"), "--to", "fendral"});
  ASSERT_EQ(fields.exit_code, 0) << fields.err;
  auto listing = Listing(fields.out);
  EXPECT_EQ(listing.size(), 34u);
  // The map loses the order of the listing, so the first and last lines are checked on the raw
  // text.
  EXPECT_EQ(fields.out.substr(0, fields.out.find('\n')), "country\tITA\t495441");
  EXPECT_EQ(listing["diseqc"], "otro\t0001");
  // The shown value is decimal and the box hexadecimal: 23 is 0x17.
  EXPECT_EQ(listing["software_version"], "23\t17");
  EXPECT_EQ(listing["sat1.name"], "ASTRA\t");
  EXPECT_EQ(listing["sat2.lnb"], "10600\t");
  EXPECT_EQ(fields.out.substr(fields.out.rfind("sat2.lnb")), "sat2.lnb\t10600\t\n");

  // The edits must survive being saved in another text format and read back, not just appear in
  // the listing of the run that made them.
  auto again = Cli({"eeprom", "fields", Path("edited.txt"), "--from", "fendral"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(Listing(again.out)["country"], "ITA\t495441");
  EXPECT_EQ(Listing(again.out)["diseqc"], "otro\t0001");
}

TEST_F(CliEepromTest, RejectedFilesAndBadCommandLines) {
  // One byte short of the 2048 an image needs. Bad content exits 1 and leaves no output file
  // behind, while a bad command line exits 2.
  WriteFileBytes(Path("short.bin"), std::string(2047, '\0'));
  auto bad = Cli({"eeprom", "convert", Path("short.bin"), Path("out.txt"), "--from", "bin", "--to", "tevarro"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err, "tevarro-cli: ¡ Fichero de eeprom erróneo ! La longitud del fichero es incorrecto.\n");
  EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));

  // This image has the right length, so the cases below fail on their arguments and not on the
  // file.
  WriteFileBytes(Path("image.bin"), std::string(2048, '\xFF'));
  struct Case {
    std::vector<std::string> args;
  };
  // Rows are 16 bytes, so 2048 bytes make rows 00 to 7F and row:80 is the first one past the end.
  // The last case leaves out -o.
  const Case usage[] = {
      {{"eeprom", "convert", Path("image.bin"), Path("o"), "--from", "hex", "--to", "bin"}},
      {{"eeprom", "fields", Path("image.bin"), "--from", "bin", "--choose", "nosuch=1"}},
      {{"eeprom", "fields", Path("image.bin"), "--from", "bin", "--choose", "country=XXX"}},
      {{"eeprom", "fields", Path("image.bin"), "--from", "bin", "--type", "sat1.band=C"}},
      {{"eeprom", "fields", Path("image.bin"), "--from", "bin", "--type", "diseqc=1"}},  // box closed
      {{"eeprom", "read", "--port", "sim", "--range", "row:80", "-o", Path("o"), "--to", "bin"}},
      {{"eeprom", "read", "--port", "sim", "--to", "bin"}},
  };
  for (const auto& c : usage) {
    auto r = Cli(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args[1] << ' ' << c.args.back() << ": " << r.err;
    EXPECT_FALSE(r.err.empty());
  }
}

TEST_F(CliEepromTest, DiffOfEqualAndDifferentImages) {
  std::string bytes(2048, '\xFF');
  WriteFileBytes(Path("a.bin"), bytes);
  auto same = Cli({"eeprom", "convert", Path("a.bin"), Path("a.txt"), "--from", "bin", "--to", "tevarro"});
  ASSERT_EQ(same.exit_code, 0) << same.err;
  // Equal images in two formats: nothing printed, exit 0.
  auto equal = Cli({"eeprom", "diff", Path("a.bin"), Path("a.txt"), "--from", "bin", "--from-b", "tevarro"});
  EXPECT_EQ(equal.exit_code, 0) << equal.err;
  EXPECT_EQ(equal.out, "");
  // The first and last addresses are among the changed bytes, so a comparison that stops one short
  // at either end is caught.
  bytes[0x000] = '\x00';
  bytes[0x0A3] = '\x5A';
  bytes[0x7FF] = '\x12';
  WriteFileBytes(Path("b.bin"), bytes);
  // Without --from-b, --from holds for both files.
  auto differ = Cli({"eeprom", "diff", Path("a.bin"), Path("b.bin"), "--from", "bin"});
  EXPECT_EQ(differ.exit_code, 1);
  EXPECT_EQ(differ.out, "000\tFF\t00\n0A3\tFF\t5A\n7FF\tFF\t12\n");
  // Images that cannot be compared are neither equal nor different: the reason, exit 2, as for a
  // wrong command line; nothing on standard output.
  WriteFileBytes(Path("short.bin"), std::string(10, '\0'));
  auto bad = Cli({"eeprom", "diff", Path("a.bin"), Path("short.bin"), "--from", "bin"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("erróneo"), std::string::npos);
  EXPECT_EQ(bad.out, "");
  auto missing = Cli({"eeprom", "diff", Path("nowhere.bin"), Path("a.bin"), "--from", "bin"});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("nowhere.bin"), std::string::npos) << missing.err;
  EXPECT_EQ(Cli({"eeprom", "diff", Path("a.bin"), "--from", "bin"}).exit_code, 2);
  // These two files differ, which would exit 1, but without --from they are never compared and the
  // status is 2.
  EXPECT_EQ(Cli({"eeprom", "diff", Path("a.bin"), Path("b.bin")}).exit_code, 2);
}

TEST_F(CliEepromTest, WriteAndVerifyCarryThroughTheSimulatorState) {
  const std::string state = work.str() + "state";
  std::filesystem::create_directory(state);
  auto read = Cli({"eeprom", "read", "--port", "sim", "--sim-state", state, "-o", Path("a.bin"), "--to", "bin"});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  auto verify = Cli({"eeprom", "verify", "--port", "sim", "--sim-state", state, Path("a.bin"), "--from", "bin"});
  EXPECT_EQ(verify.exit_code, 0) << verify.err;

  // This changes only the file b.bin, not the decoder, so the verify that follows must find a
  // difference.
  auto edit = Cli({"eeprom", "fields", Path("a.bin"), "--from", "bin", "--type", "serial_number=42", "-o",
                   Path("b.bin"), "--to", "bin"});
  ASSERT_EQ(edit.exit_code, 0) << edit.err;
  auto differs = Cli({"eeprom", "verify", "--port", "sim", "--sim-state", state, Path("b.bin"), "--from", "bin"});
  EXPECT_EQ(differs.exit_code, 1);
  EXPECT_NE(differs.out.find("¡ Esta línea no es igual que la original !"), std::string::npos);

  // Only the row holding the serial number's end (7D0-7DF) is written.
  auto write = Cli({"eeprom", "write", "--port", "sim", "--sim-state", state, "--range", "row:7D", Path("b.bin"),
                    "--from", "bin"});
  ASSERT_EQ(write.exit_code, 0) << write.err;
  // The decoder's whole EEPROM is read for the backup before the one row is written.
  EXPECT_EQ(write.out.substr(0, 12), "%EE?00010F1\n");
  EXPECT_GT(write.out.find("%EE=7D010"), write.out.find("%EE?7F010"));
  // The search starts one character past the first write command, so any hit would be a second
  // row.
  EXPECT_EQ(write.out.find("%EE=", write.out.find("%EE=7D010") + 1), std::string::npos) << "one row only";
  // The whole image is compared although one row was written, which also shows that the edit
  // touched nothing outside row 7D.
  auto same = Cli({"eeprom", "verify", "--port", "sim", "--sim-state", state, Path("b.bin"), "--from", "bin"});
  EXPECT_EQ(same.exit_code, 0) << same.out;
}

}  // namespace
}  // namespace tevarro::testing
