// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "capture/capture_state.h"
#include "sim/frame_encoder.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

// Records the filter entry each save dialog preselects.
class RecordingDialogs : public testing::FakeDialogs {
 public:
  // Stays 0 until a save dialog is asked for, which lets a test prove that none was opened.
  int save_filter_index = 0;
  std::optional<FileChoice> ChooseSaveFile(const std::string& filter, const std::string& dir, const std::string& name,
                                           int filter_index) override {
    // This is the entry preselected by the caller, not the one the user ends up with, which comes
    // from the choice queued in next_save.
    save_filter_index = filter_index;
    return FakeDialogs::ChooseSaveFile(filter, dir, name, filter_index);
  }
};

// The members are built in declaration order, and it matters here: file_dialogs is constructed
// from dialogs and settings, and capture from all four objects above it. Tests steer the code by
// changing settings or dialogs directly, since capture works on these same objects.
class CaptureStateTest : public ::testing::Test {
 protected:
  Settings settings;
  MessageCatalogue catalogue;
  RecordingDialogs dialogs;
  SharedFileDialogs file_dialogs{dialogs, settings};
  CaptureState capture{settings, catalogue, dialogs, file_dialogs};
  testing::TempDir dir;
  int changes = 0;

  // Connected before each test body runs, so changes counts every signal the test causes.
  void SetUp() override { capture.picture_changed.Connect([this] { ++changes; }); }

  // The file has one fixed name, so a second call in the same test overwrites the first frame. The
  // width is not passed on with the path: a test must set CaptureWidth to match, unless it wants
  // the 720 that applies by default.
  std::string WriteFrame(int width) {
    const auto frame = sim::EncodeFrame(sim::DemoPicture(width));
    const std::string path = dir.str() + "frame.bin";
    testing::WriteFileBytes(path, std::string(frame.begin(), frame.end()));
    return path;
  }
};

TEST_F(CaptureStateTest, ReadFrameFileDecodesWithTheCurrentSettings) {
  EXPECT_FALSE(capture.HasPicture());
  settings.CaptureWidth = 528;
  settings.Formato4_3 = false;
  // With the original format the displayed picture keeps the 528 pixels of the capture; 4:3 would
  // stretch it to 720 and 16:9 to 1024.
  settings.FormatoOriginal = true;
  dialogs.next_open = FileChoice{WriteFrame(528), 1};
  capture.ReadFrameFile();
  EXPECT_EQ(dialogs.last_filter, catalogue.Text(Key::FrameFileFilter));
  ASSERT_TRUE(capture.HasPicture());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(capture.Picture().width, 528);
  EXPECT_EQ(capture.Displayed().width, 528);
  EXPECT_EQ(capture.Displayed(), capture.Picture());
  // The expected picture is decoded from the same frame by a separate decoder, not taken from
  // DemoPicture, because encoding and decoding may shift a colour by a rounding step.
  EXPECT_EQ(capture.Displayed(), [] {
    FrameDecoder d;
    auto f = sim::EncodeFrame(sim::DemoPicture(528));
    return d.Decode(f.data(), f.size(), 528);
  }());
}

// Width and format are read at decoding time: changing them leaves the current picture alone.
TEST_F(CaptureStateTest, SettingChangesApplyToTheNextDecodingOnly) {
  // Far fewer bytes than a frame holds are enough, because the decoder reads zeros beyond the end
  // of its input.
  const std::vector<std::uint8_t> zeros(1000, 0);
  capture.DecodeFrame(zeros.data(), zeros.size());
  EXPECT_EQ(capture.Picture().width, 720);
  EXPECT_EQ(capture.Displayed().width, 720);
  settings.CaptureWidth = 352;
  settings.Formato4_3 = false;
  settings.Formato16_9 = true;
  EXPECT_EQ(capture.Picture().width, 720);
  EXPECT_EQ(capture.displayed_format(), DisplayFormat::Standard4_3);
  capture.DecodeFrame(zeros.data(), zeros.size());
  EXPECT_EQ(capture.Picture().width, 352);
  EXPECT_EQ(capture.Displayed().width, 1024);
  EXPECT_EQ(capture.displayed_format(), DisplayFormat::Wide16_9);
}

TEST_F(CaptureStateTest, UnreadableFileOrCancelChangesNothing) {
  dialogs.next_open = FileChoice{dir.str() + "no-such.bin", 1};
  capture.ReadFrameFile();
  // An assertion that ends the test, because the next lines index the first entry.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "error");
  EXPECT_EQ(dialogs.shown[0].text, catalogue.Text(Key::FileInUse));
  capture.ReadFrameFile();  // cancelled
  EXPECT_FALSE(capture.HasPicture());
  EXPECT_EQ(changes, 0);
}

TEST_F(CaptureStateTest, SaveAsPreselectsJpegAndWritesTheChosenKind) {
  capture.SaveDisplayedPictureAs();  // no picture: no dialog
  EXPECT_EQ(dialogs.save_filter_index, 0);
  dialogs.next_open = FileChoice{WriteFrame(720), 1};
  capture.ReadFrameFile();

  dialogs.next_save = FileChoice{dir.str() + "a.jpg", kPictureSaveFilterJpeg};
  capture.SaveDisplayedPictureAs();
  EXPECT_EQ(dialogs.save_filter_index, kPictureSaveFilterJpeg);
  EXPECT_EQ(dialogs.last_filter, "Archivo Bitmap de Windows (BMP)|*.bmp|Archivo JPEG (JPG)|*.jpg|");
  // FF D8 is the marker that opens every JPEG stream, and BM below opens a bitmap, so the contents
  // show which encoder ran.
  EXPECT_EQ(testing::ReadFileBytes(dir.path() / "a.jpg").substr(0, 2), "\xFF\xD8");

  // The entry decides the format, not the name the user typed.
  dialogs.next_save = FileChoice{dir.str() + "b.jpg", kPictureSaveFilterBmp};
  capture.SaveDisplayedPictureAs();
  EXPECT_EQ(testing::ReadFileBytes(dir.path() / "b.jpg").substr(0, 2), "BM");

  // The folder "gone" was never created, so opening the file for writing fails.
  dialogs.next_save = FileChoice{dir.str() + "gone/c.bmp", kPictureSaveFilterBmp};
  capture.SaveDisplayedPictureAs();
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_EQ(dialogs.shown.back().kind, "error");
  EXPECT_NE(dialogs.shown.back().text.find("gone/c.bmp"), std::string::npos);
}

}  // namespace
}  // namespace tevarro
