// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli frame decode and firmware checksum-block, run as processes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "jtag/crc32.h"
#include "run_process.h"
#include "shell/hex.h"
#include "sim/frame_encoder.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// Runs both commands on generated input and checks exit codes, error text and the files written.
// Frames come from the simulator's encoder and firmware images from plain or seeded random bytes.
// Bitmaps are judged by the size in their header, checksums by computing them again here. Le32
// reads four bytes from the highest down, so 10 02 00 00 becomes 0x210, which is 528; the cast
// keeps bytes above 7F from being sign-extended. Its caller must make sure that four bytes are
// there.
std::uint32_t Le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

class CliCaptureTest : public ::testing::Test {
 protected:
  // Only builds the command line; each test passes it to RunProcess itself.
  std::vector<std::string> Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return args;
  }
  // The path is the same on every call, so a second frame in one test replaces the first.
  std::string Frame(int width) {
    const auto frame = sim::EncodeFrame(sim::DemoPicture(width));
    const std::string path = work.str() + "frame.bin";
    WriteFileBytes(path, std::string(frame.begin(), frame.end()));
    return path;
  }
  // Width and height of a bitmap, from its header.
  std::pair<std::uint32_t, std::uint32_t> BmpSize(const std::string& path) {
    const std::string bmp = ReadFileBytes(path);
    // 54 bytes are the 14-byte file header and the 40-byte info header. Anything shorter or
    // without the "BM" mark gives 0 by 0, which matches no expected size.
    if (bmp.size() < 54 || bmp.compare(0, 2, "BM") != 0) return {0, 0};
    // Width is at offset 18 and height at 22. The height is read as unsigned, so a top-down
    // bitmap, which stores it negative, would not pass for 576.
    return {Le32(bmp, 18), Le32(bmp, 22)};
  }
  TempDir data, work;
};

TEST_F(CliCaptureTest, DecodeWritesTheDisplayedPictureByOutputName) {
  const std::string in = Frame(528);
  struct Case {
    std::vector<std::string> options;
    // Expected width at a fixed height of 576. "original" keeps the --size width, 16:9 gives 576 *
    // 16 / 9 = 1024, and 4:3 gives 720 even from 352.
    std::uint32_t width;
  } cases[] = {
      {{"--size", "528", "--aspect", "original"}, 528},
      {{"--size", "528", "--aspect", "16:9"}, 1024},
      {{"--size", "352", "--aspect", "4:3"}, 720},
      {{}, 720},  // settings defaults: 720 wide, 4:3
  };
  for (const auto& c : cases) {
    const std::string out = work.str() + "p.bmp";
    std::vector<std::string> args = {"frame", "decode", in, "-o", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = RunProcess(Cli(args), "");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(BmpSize(out), std::make_pair(c.width, 576u));
  }
  // The upper-case extension shows that the format is picked from the name without regard to case.
  const std::string jpg = work.str() + "p.JPEG";
  const auto r = RunProcess(Cli({"frame", "decode", in, "-o", jpg, "--quality", "40"}), "");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // These three bytes open a JPEG file.
  EXPECT_EQ(ReadFileBytes(jpg).substr(0, 3), "\xFF\xD8\xFF");
}

TEST_F(CliCaptureTest, DecodeTakesItsDefaultsFromTheSettingsFile) {
  // With no options on the command line, a width of 528 can only come from these keys, since the
  // defaults give 720.
  WriteFileBytes(data.path() / "Tevarro.ini", "[TForm1]\r\nTamano=1\r\nFormato4:3=0\r\nFormatoOriginal=1\r\n");
  const std::string out = work.str() + "p.bmp";
  const auto r = RunProcess(Cli({"frame", "decode", Frame(528), "-o", out}), "");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(BmpSize(out), std::make_pair(528u, 576u));
}

TEST_F(CliCaptureTest, DecodeRefusesBadLinesAndMissingInput) {
  const std::string in = Frame(720);
  const std::string out = work.str() + "p.bmp";
  // Code 2 is for a wrong command line, 1 for a sound one whose file cannot be read or written.
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string in_err;
  } cases[] = {
      {{"frame", "decode", in, "-o", work.str() + "p.png"}, 2, ".bmp"},
      {{"frame", "decode", in}, 2, "-o"},
      {{"frame", "decode", in, "-o", out, "--size", "600"}, 2, "--size"},
      {{"frame", "decode", in, "-o", out, "--aspect", "wide"}, 2, "--aspect"},
      {{"frame", "decode", in, "-o", out, "--quality", "0"}, 2, "--quality"},
      {{"frame", "decode", work.str() + "none.bin", "-o", out}, 1, "No se puede abrir"},
      {{"frame", "decode", in, "-o", work.str() + "no/dir/p.bmp"}, 1, "no/dir/p.bmp"},
  };
  for (const auto& c : cases) {
    const auto r = RunProcess(Cli(c.args), "");
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.in_err), std::string::npos) << r.err;
  }
  // The cases share this output path, so one check covers them all.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(CliCaptureTest, ChecksumBlockPrintsTwentyValuesAndPlacesTheBlock) {
  // The block starts at 0x13FC00 and takes 20 values of 4 bytes, 0x50 in all, so it ends at
  // 0x13FC50. The 16 bytes after it show whether anything past the block is touched.
  std::string image(0x13FC50 + 16, '\0');
  // The fixed seed gives the same image on every run.
  std::mt19937 rng(9);
  for (auto& c : image) c = static_cast<char>(rng());
  const std::string in = work.str() + "fw.bin";
  WriteFileBytes(in, image);

  const auto r = RunProcess(Cli({"firmware", "checksum-block", in}), "");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string expected;
  for (int k = 0; k < 20; ++k) {
    const auto* seg = reinterpret_cast<const std::uint8_t*>(image.data()) + k * 0x10000;
    // Nineteen segments are 64 KB long. The last starts at 0x130000 and has 0xFC00 bytes, ending
    // at 0x13FC00 where the block begins, so the checksums never cover the block itself.
    expected += IntToHex(Crc32(seg, k < 19 ? 0x10000 : 0xFC00), 8) + "\n";
  }
  EXPECT_EQ(r.out, expected);

  const std::string out = work.str() + "fw-crc.bin";
  const auto w = RunProcess(Cli({"firmware", "checksum-block", in, "-o", out}), "");
  ASSERT_EQ(w.exit_code, 0) << w.err;
  EXPECT_EQ(w.out, expected);
  const std::string written = ReadFileBytes(out);
  ASSERT_EQ(written.size(), image.size());
  EXPECT_EQ(written.substr(0, 0x13FC00), image.substr(0, 0x13FC00));
  EXPECT_EQ(written.substr(0x13FC50), image.substr(0x13FC50));
  // Each printed value becomes four bytes with the highest first: "12AB34CD" is stored as 12 AB 34
  // CD.
  std::string block;
  std::istringstream lines(expected);
  for (std::string line; std::getline(lines, line);)
    for (int i = 0; i < 8; i += 2) block += static_cast<char>(HexToInt64(line.substr(i, 2)));
  EXPECT_EQ(written.substr(0x13FC00, 80), block);
}

TEST_F(CliCaptureTest, ChecksumBlockRefusesShortImages) {
  const std::string small = work.str() + "small.bin";
  // One byte less than the 0x13FC00 that the checksums cover.
  WriteFileBytes(small, std::string(0x13FBFF, '\x11'));
  auto r = RunProcess(Cli({"firmware", "checksum-block", small}), "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("13FC00"), std::string::npos) << r.err;

  // Long enough to print, too short to hold the block: -o fails and writes nothing.
  const std::string no_room = work.str() + "no-room.bin";
  // One byte less than 0x13FC50, the end of the block.
  WriteFileBytes(no_room, std::string(0x13FC4F, '\x22'));
  EXPECT_EQ(RunProcess(Cli({"firmware", "checksum-block", no_room}), "").exit_code, 0);
  const std::string out = work.str() + "out.bin";
  r = RunProcess(Cli({"firmware", "checksum-block", no_room, "-o", out}), "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("13FC50"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(RunProcess(Cli({"firmware", "checksum-block"}), "").exit_code, 2);
}

}  // namespace
}  // namespace tevarro::testing
