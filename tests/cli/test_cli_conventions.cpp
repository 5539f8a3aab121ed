// SPDX-License-Identifier: GPL-3.0-or-later
// What scripts rely on, through the real binary: "-" for standard input and output, --quiet and
// --verbose, every message starting "tevarro-cli: ", a data directory that is not there, the
// ports listing, and the serial device kept by its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "run_process.h"
#include "sim/frame_encoder.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

namespace fs = std::filesystem;

// Runs the real program with arguments and standard input of the test's choosing, and checks where
// each kind of output goes. Results belong on standard output and messages on standard error, each
// with its prefix, and a refused command must leave no file or setting behind. SetUp prepares an
// EEPROM image and an encoded frame as input for the tests. Lines splits captured output for the
// checks made line by line; a final newline adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class CliConventionsTest : public ::testing::Test {
 protected:
  // The image is 2048 bytes of FF with a single 42 at 0x10. It therefore differs from the
  // simulated decoder's EEPROM, which the diff in the quiet test needs.
  void SetUp() override {
    image_ = std::string(2048, '\xFF');
    image_[0x10] = '\x42';
    WriteFileBytes(Path("a.bin"), image_);
    const auto frame = sim::EncodeFrame(sim::DemoPicture(528));
    WriteFileBytes(Path("frame.bin"), std::string(frame.begin(), frame.end()));
  }
  ProcessResult Cli(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return RunProcess(args, input);
  }
  std::string Path(const std::string& name) const { return work.str() + name; }
  // Passes on empty text, so a test that needs a message has to look for it separately.
  static void ExpectEveryLinePrefixed(const std::string& err) {
    for (const std::string& line : Lines(err)) EXPECT_EQ(line.rfind("tevarro-cli: ", 0), 0u) << line;
  }

  TempDir data;
  TempDir work;
  std::string image_;
};

TEST_F(CliConventionsTest, ADashIsStandardInputOrOutputAndNeverAFile) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    // What standard output starts with (the file written there).
    std::string out_starts;
  };
  // The same conversion written to a file first. The cases below compare standard output with it,
  // so it has to be made before them.
  const std::string tevarro_text = [&] {
    const auto r = Cli({"eeprom", "convert", Path("a.bin"), Path("a.txt"), "--from", "bin", "--to", "tevarro"});
    return ReadFileBytes(Path("a.txt"));
  }();
  const Case cases[] = {
      {"convert from standard input", {"eeprom", "convert", "-", Path("b.txt"), "--from", "bin", "--to", "tevarro"},
       image_, ""},
      {"convert to standard output", {"eeprom", "convert", Path("a.bin"), "-", "--from", "bin", "--to", "bin"}, "",
       image_},
      {"convert through both", {"eeprom", "convert", "-", "-", "--from", "bin", "--to", "tevarro"}, image_,
       tevarro_text},
      {"the fields' image to standard output, their lines aside",
       {"eeprom", "fields", Path("a.bin"), "--from", "bin", "-o", "-", "--to", "bin"}, "", image_},
      {"a picture as a bitmap", {"frame", "decode", "-", "-o", "-"}, ReadFileBytes(Path("frame.bin")), "BM"},
      {"a table export", {"tables", "export", Path("frame.bin"), "--kind", "ram", "--page", "channels", "--format",
                          "csv", "-o", "-"}, "", ""},
      {"the checksum block's image", {"firmware", "checksum-block", "-", "-o", "-"}, std::string(0x13FC50, '\0'),
       std::string(16, '\0')},
  };
  // Where a command that took the dash for a file name would have left its file.
  const fs::path dash = fs::current_path() / "-";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = Cli(c.args, c.input);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Compares just the expected beginning. An empty expectation matches anything, and then only
    // the exit code, the prefixes and the missing dash file are checked.
    EXPECT_EQ(r.out.substr(0, c.out_starts.size()), c.out_starts);
    ExpectEveryLinePrefixed(r.err);
    EXPECT_FALSE(fs::exists(dash));
  }
  // b.txt was written by the first case, from standard input.
  EXPECT_EQ(ReadFileBytes(Path("b.txt")), tevarro_text);
  // The field lines went to standard error, so that the image on standard output is whole.
  const auto fields = Cli({"eeprom", "fields", Path("a.bin"), "--from", "bin", "-o", "-", "--to", "bin"});
  EXPECT_EQ(fields.out, image_);
  EXPECT_NE(fields.err.find("tevarro-cli: country\t"), std::string::npos) << fields.err;

  // A failed command writes nothing to standard output; standard input is read once.
  const auto failed = Cli({"eeprom", "convert", "-", "-", "--from", "bin", "--to", "bin"}, "short");
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.out, "");
  ExpectEveryLinePrefixed(failed.err);
  // Two dashes would need the same input twice, which is a usage error. With one dash the image is
  // compared with its own file and found equal.
  EXPECT_EQ(Cli({"eeprom", "diff", "-", "-", "--from", "bin"}, image_).exit_code, 2);
  EXPECT_EQ(Cli({"eeprom", "diff", "-", Path("a.bin"), "--from", "bin"}, image_).exit_code, 0);
}

TEST_F(CliConventionsTest, QuietLeavesResultsAndErrorsVerboseSaysWhatWasUsed) {
  // Shared by the three runs below, which differ only in the flag added at the end. Each run
  // writes r.bin again.
  const std::vector<std::string> read = {"eeprom", "read", "--port", "sim", "-o", Path("r.bin"), "--to", "bin"};
  const auto normal = Cli(read);
  ASSERT_EQ(normal.exit_code, 0) << normal.err;
  EXPECT_FALSE(normal.out.empty());  // the transfer's log
  EXPECT_FALSE(normal.err.empty());  // "¡ Eeprom leída con éxito !"

  std::vector<std::string> quiet = read;
  quiet.push_back("--quiet");
  const auto q = Cli(quiet);
  EXPECT_EQ(q.exit_code, 0);
  EXPECT_EQ(q.out, "");
  EXPECT_EQ(q.err, "");
  // A result stays: the differences of a diff, and an error.
  const auto diff = Cli({"-q", "eeprom", "diff", Path("a.bin"), Path("r.bin"), "--from", "bin"});
  EXPECT_EQ(diff.exit_code, 1);
  EXPECT_FALSE(diff.out.empty());
  const auto error = Cli({"eeprom", "convert", Path("missing.bin"), Path("x.bin"), "--from", "bin", "--to", "bin", "-q"});
  EXPECT_EQ(error.exit_code, 1);
  EXPECT_NE(error.err.find("missing.bin"), std::string::npos);

  std::vector<std::string> verbose = read;
  verbose.push_back("--verbose");
  const auto v = Cli(verbose);
  EXPECT_EQ(v.exit_code, 0);
  // Verbose adds to standard error only, so a script that reads standard output sees no change.
  EXPECT_EQ(v.out, normal.out);
  ExpectEveryLinePrefixed(v.err);
  EXPECT_NE(v.err.find(data.str()), std::string::npos) << v.err;        // the data directory
  // The simulated port is opened as a pseudo-terminal, which Linux lists under this folder.
  EXPECT_NE(v.err.find("/dev/pts/"), std::string::npos) << v.err;       // the port opened
  const auto jtag = Cli({"jtag", "idcode", "--lpt", "sim", "-v"});
  EXPECT_EQ(jtag.exit_code, 0) << jtag.err;
  EXPECT_NE(jtag.err.find(": sim"), std::string::npos) << jtag.err;    // the backend
}

TEST_F(CliConventionsTest, ADataDirectoryThatIsNotThereIsAnError) {
  const std::string nowhere = work.str() + "nowhere";
  // One command that shows settings, one that only compares two files and one that writes
  // settings: each must refuse, even where the files it names exist.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"settings", "show"}, {"eeprom", "diff", Path("a.bin"), Path("a.bin"), "--from", "bin"},
           {"settings", "set", "Velocidad=12"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    // Built by hand, because Cli() would put in the data directory that exists.
    std::vector<std::string> line = {TEVARRO_CLI_PATH, "--data-dir", nowhere};
    line.insert(line.end(), args.begin(), args.end());
    const auto r = RunProcess(line, "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(nowhere), std::string::npos) << r.err;
    ExpectEveryLinePrefixed(r.err);
    // The directory must not be created on the way, not even by the command that writes settings.
    EXPECT_FALSE(fs::exists(nowhere));
  }
  // Its help needs no data directory.
  EXPECT_EQ(RunProcess({TEVARRO_CLI_PATH, "--data-dir", nowhere, "settings", "show", "--help"}, "").exit_code, 0);
}

TEST_F(CliConventionsTest, PortsListsEveryDeviceInItsFiveFields) {
  const auto r = Cli({"ports"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // regex_match has to cover the whole line, so a missing or additional field fails. The fields
  // are kind, device, stable name or "-", a text, and "yes" or "no" with a reason.
  const std::regex serial("serial\t/[^\t]+\t(-|/dev/serial/by-id/[^\t]+)\t[^\t]+\t(yes|no [^\t]+)");
  // The third field is "-" or four hexadecimal digits. The fourth tells the way in: a ppdev device
  // path, or "direct:" with a hexadecimal number.
  const std::regex parallel("parallel\t(-|/[^\t]+)\t(-|[0-9A-F]{4})\t(ppdev:/[^\t]+|direct:[0-9A-F]+)\t(yes|no [^\t]+)");
  // Until the first serial line has been seen, such a line may only stand at the very top of the
  // listing, so one that first turns up below a parallel line fails.
  bool serial_seen = false;
  for (const std::string& line : Lines(r.out)) {
    const bool is_serial = std::regex_match(line, serial);
    EXPECT_TRUE(is_serial || std::regex_match(line, parallel)) << line;
    // Serial lines first.
    EXPECT_FALSE(is_serial && !serial_seen && line != Lines(r.out).front()) << line;
    serial_seen = serial_seen || is_serial;
  }
}

TEST_F(CliConventionsTest, TheSerialDeviceIsSetByItsPathAndReadBackAsIt) {
  // A by-id path stays with the device, while a name such as ttyUSB0 can change with the order of
  // plugging in.
  const std::string by_id = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
  const auto set = Cli({"settings", "set", "PuertoRuta=" + by_id});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  const auto show = Cli({"settings", "show"});
  ASSERT_EQ(show.exit_code, 0) << show.err;
  EXPECT_NE(show.out.find("\nPuertoRuta=" + by_id + "\n"), std::string::npos) << show.out;
  // The path is matched back into the list: the index names it, not whatever sorts first.
  EXPECT_EQ(show.out.find("\nPuerto=-1\n"), std::string::npos) << show.out;
  // What a path cannot be, and a path where the index is kept: usage errors, nothing written.
  for (const std::string& pair : {std::string("PuertoRuta=ttyUSB0"), std::string("PuertoRuta=/dev/tty\x1B[2J"),
                                  std::string("Puerto=/dev/ttyUSB0")}) {
    SCOPED_TRACE(pair);
    const auto refused = Cli({"settings", "set", pair});
    EXPECT_EQ(refused.exit_code, 2);
    ExpectEveryLinePrefixed(refused.err);
  }
  // The error has to quote the line that would have worked, with the user's own path under the
  // right key.
  EXPECT_NE(Cli({"settings", "set", "Puerto=/dev/ttyUSB0"}).err.find("PuertoRuta=/dev/ttyUSB0"), std::string::npos);
  // Read after all the refusals, so it also shows that the path set first is still in the file.
  EXPECT_NE(ReadFileBytes(data.path() / "Tevarro.ini").find("PuertoRuta=" + by_id), std::string::npos);
}

}  // namespace
}  // namespace tevarro::testing
