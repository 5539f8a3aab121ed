// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <jpeglib.h>

#include "capture/picture_display.h"
#include "capture/picture_files.h"
#include "sim/frame_encoder.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

// Each char goes through uint8_t first, since a signed char such as 0xAB would smear its sign over
// the higher bytes. The top byte is widened to 32 bits before the shift so that it cannot reach
// the sign bit of an int. Bytes 10 02 00 00 give 528. The caller must make sure that at + 3 lies
// inside the string.
std::uint32_t Le32(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
         static_cast<std::uint8_t>(s[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}
std::uint16_t Le16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8);
}

struct DecodedJpeg {
  int width = 0, height = 0, components = 0;
  // Starts as true so that a test expecting false passes only if the header was really read.
  bool progressive = true;
  std::vector<std::uint8_t> rgb;
};

struct TestJpegError {
  // Must stay the first member: libjpeg only knows this part, and the error handler casts its
  // address back to the whole struct.
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Reads a JPEG back with libjpeg, as any viewer would.
bool ReadJpeg(const std::string& bytes, DecodedJpeg& out) {
  jpeg_decompress_struct cinfo;
  TestJpegError err;
  cinfo.err = jpeg_std_error(&err.base);
  // The default handler ends the process. This one jumps back to the setjmp below, because
  // error_exit must not return to libjpeg.
  err.base.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<TestJpegError*>(c->err)->jump, 1); };
  // Returns 0 when first called and 1 when the handler jumps here, so the branch runs only after a
  // decoding error.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  out.progressive = cinfo.progressive_mode;
  // Has to come after the header is read, which sets a default, and before decompression starts,
  // which fixes the output format.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  // The output dimensions are valid only once decompression has started.
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.components = cinfo.output_components;
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  // The library advances output_scanline as it delivers rows, which both ends the loop and selects
  // the next row's place.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

TEST(PictureFiles, UnscaledBmpIs528By576TwentyFourBitBottomUp) {
  const CapturedPicture pic = DisplayPicture(sim::DemoPicture(528), DisplayFormat::Original);
  testing::TempDir dir;
  const std::string path = dir.str() + "frame.bmp";
  Message error;
  ASSERT_TRUE(SavePictureFile(path, pic, PictureFileKind::Bmp, 100, error)) << Render(error, nullptr);
  const std::string bmp = testing::ReadFileBytes(path);
  // Guards the header reads below: 54 is the 14-byte file header plus the 40-byte information
  // header.
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(Le32(bmp, 2), bmp.size());
  const std::uint32_t data = Le32(bmp, 10);
  EXPECT_EQ(Le32(bmp, 14), 40u);
  EXPECT_EQ(Le32(bmp, 18), 528u);
  // A positive height is what declares the rows to be stored bottom up.
  EXPECT_EQ(Le32(bmp, 22), 576u);
  EXPECT_EQ(Le16(bmp, 26), 1);
  EXPECT_EQ(Le16(bmp, 28), 24);
  EXPECT_EQ(Le32(bmp, 30), 0u);
  // A row takes 528 * 3 = 1584 bytes, already a multiple of four, so no padding enters the sum.
  EXPECT_EQ(bmp.size(), data + 528u * 3 * 576);
  // The first stored row is the picture's bottom row.
  EXPECT_EQ(bmp.compare(data, 528 * 3, reinterpret_cast<const char*>(pic.Row(575)), 528 * 3), 0);
  EXPECT_EQ(bmp.compare(bmp.size() - 528 * 3, 528 * 3, reinterpret_cast<const char*>(pic.Row(0)), 528 * 3), 0);
}

TEST(PictureFiles, BmpRowsArePaddedToFourBytes) {
  CapturedPicture odd(5, 2);
  odd.Pixel(4, 0)[2] = 0xAB;
  const std::string bmp = EncodeBmp(odd);
  EXPECT_EQ(bmp.size(), 54u + 16 * 2);  // 15 bytes of pixels, one of padding, per row
  // The marked byte is the red of the last pixel in the top row, byte 4 * 3 + 2 = 14 of that row.
  // The top row is stored second, after 16 bytes of the bottom one.
  EXPECT_EQ(static_cast<std::uint8_t>(bmp[54 + 16 + 14]), 0xAB);
}

TEST(PictureFiles, JpegIsBaselineColourAtTheDisplayedSizeAndHonoursQuality) {
  const CapturedPicture shown = DisplayPicture(sim::DemoPicture(720), DisplayFormat::Wide16_9);
  std::string high, low;
  Message error;
  ASSERT_TRUE(EncodeJpeg(shown, 100, high, error)) << Render(error, nullptr);
  ASSERT_TRUE(EncodeJpeg(shown, 10, low, error)) << Render(error, nullptr);
  EXPECT_LT(low.size(), high.size());
  DecodedJpeg d;
  ASSERT_TRUE(ReadJpeg(high, d));
  EXPECT_EQ(d.width, 1024);
  EXPECT_EQ(d.height, 576);
  EXPECT_EQ(d.components, 3);
  EXPECT_FALSE(d.progressive);
  EXPECT_NE(high.find("\xFF\xC0"), std::string::npos);  // SOF0: baseline DCT
  // Colours come back where they were: the red marker top left, blue bottom right (R, G, B).
  auto at = [&](int x, int y, int c) { return d.rgb[(static_cast<std::size_t>(y) * d.width + x) * 3 + c]; };
  // The margin of 8 covers the loss of JPEG coding on top of the stretch to 1024.
  EXPECT_NEAR(at(10, 10, 0), 180, 8);
  EXPECT_NEAR(at(10, 10, 2), 16, 8);
  EXPECT_NEAR(at(1010, 566, 2), 180, 8);
  EXPECT_NEAR(at(1010, 566, 0), 16, 8);
}

TEST(PictureFiles, FailedWriteSaysWhyAndNothingIsLeft) {
  testing::TempDir dir;
  Message error;
  EXPECT_FALSE(SavePictureFile(dir.str() + "missing/dir/x.jpg", sim::DemoPicture(352), PictureFileKind::Jpeg, 90, error));
  EXPECT_NE(Render(error, nullptr).find("missing/dir/x.jpg"), std::string::npos);
  // A picture without pixels is refused as well, and no empty file may be left under the chosen
  // name.
  EXPECT_FALSE(SavePictureFile(dir.str() + "x.bmp", CapturedPicture(), PictureFileKind::Bmp, 90, error));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.bmp"));
}

}  // namespace
}  // namespace tevarro
