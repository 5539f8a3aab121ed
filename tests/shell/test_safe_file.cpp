// SPDX-License-Identifier: GPL-3.0-or-later
// The safe write and the bounded read: what a hostile folder, a protected file, a link or a
// device does to them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "shell/safe_file.h"
#include "shell/settings.h"
#include "shell/settings_store.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Every name in the folder, so that a test sees a temporary file left behind.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(SafeWrite, ALinkPlantedAtTheOldTemporaryNameRedirectsNothing) {
  TempDir dir;
  const fs::path out = dir.path() / "out.bin";
  const fs::path victim = dir.path() / "victim";
  WriteFileBytes(victim, "precious");
  // The name the write once used, predictable from the process id.
  fs::create_symlink(victim, out.string() + ".tmp-" + std::to_string(::getpid()));
  Message error;
  ASSERT_TRUE(WriteFileSafely(out.string(), "new", error)) << Render(error, nullptr);
  EXPECT_EQ(ReadFileBytes(victim), "precious");
  EXPECT_EQ(ReadFileBytes(out), "new");
  EXPECT_FALSE(fs::is_symlink(out));
}

TEST(SafeWrite, KeepsTheModeAndWritesThroughALink) {
  TempDir dir;
  const fs::path real = dir.path() / "real.txt";
  WriteFileBytes(real, "old");
  ::chmod(real.c_str(), 0600);
  const fs::path link = dir.path() / "link.txt";
  fs::create_symlink("real.txt", link);
  Message error;
  ASSERT_TRUE(WriteFileSafely(link.string(), "new", error)) << Render(error, nullptr);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), "new");
  EXPECT_EQ(ModeOf(real), 0600u);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"link.txt", "real.txt"}));
}

// Each case leaves the target as it was, reports why, and leaves no temporary file. Also as
// root: a directory in the target's place makes the rename fail whoever runs it.
TEST(SafeWrite, RefusedTargetsStayAsTheyWere) {
  TempDir dir;
  const fs::path protected_file = dir.path() / "protected.txt";
  WriteFileBytes(protected_file, "keep");
  ::chmod(protected_file.c_str(), 0444);
  const fs::path folder = dir.path() / "folder";
  fs::create_directory(folder);
  WriteFileBytes(folder / "inside", "keep");
  // A device or a pipe is not replaced by a file (as root, a rename over /dev/null would do so).
  const fs::path pipe = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    fs::path target;
    OwnText reason;
  } cases[] = {
      {protected_file, OwnText::SaveTargetProtected},
      {folder, OwnText::SaveTargetIsAFolder},
      {pipe, OwnText::SaveTargetIsNotRegular},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Message error;
    EXPECT_FALSE(WriteFileSafely(c.target.string(), "new", error));
    EXPECT_EQ(error, Message(c.reason, {c.target.string()})) << Render(error, nullptr);
  }
  EXPECT_EQ(ReadFileBytes(protected_file), "keep");
  EXPECT_EQ(ReadFileBytes(folder / "inside"), "keep");
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder", "pipe", "protected.txt"}));
}

TEST(BoundedRead, FoldersDevicesAndOversizedFilesAreErrorsNotEmptyFiles) {
  TempDir dir;
  WriteFileBytes(dir.path() / "big", std::string(1001, 'x'));
  WriteFileBytes(dir.path() / "fits", std::string(1000, 'x'));
  struct Case {
    fs::path path;
    ReadFailure failure;
    Message reason;
  } cases[] = {
      {dir.path(), ReadFailure::NotAFile, Message(OwnText::FileIsAFolder, {dir.path().string()})},
      {"/dev/zero", ReadFailure::NotAFile, Message(OwnText::FileIsNotRegular, {"/dev/zero"})},
      {dir.path() / "big", ReadFailure::TooLarge, Message(OwnText::FileTooLarge, {dir.str() + "big", "1000"})},
      // The system's words are a value of the message, shown as the system gave them.
      {dir.path() / "missing", ReadFailure::CannotOpen,
       Message(OwnText::FileCannotOpen, {dir.str() + "missing", "No such file or directory"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes = "untouched";
    Message error;
    ReadFailure failure = ReadFailure::None;
    EXPECT_FALSE(ReadWholeFile(c.path.string(), bytes, error, 1000, &failure));
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(error, c.reason) << Render(error, nullptr);
    EXPECT_EQ(bytes, "untouched");
  }
  std::string bytes;
  Message error;
  EXPECT_TRUE(ReadWholeFile((dir.path() / "fits").string(), bytes, error, 1000));
  EXPECT_EQ(bytes.size(), 1000u);
}

// The window's save at close is a read-modify-write of the settings file: while another program
// holds the file for its own update, the save waits and then keeps that program's key.
TEST(FileUpdateLock, TheSettingsSaveWaitsForAnotherUpdateAndKeepsIt) {
  TempDir dir;
  const fs::path ini = dir.path() / "Tevarro.ini";
  WriteFileBytes(ini, "[TForm1]\r\nTop=1\r\n");
  std::atomic<bool> saved{false};
  Message save_error = Message::Raw("not run");
  std::thread save;
  {
    FileUpdateLock other(ini.string());
    ASSERT_TRUE(other.locked());
    save = std::thread([&] {
      Settings settings;
      save_error = SaveSettingsFile(settings, dir.str());
      saved = true;
    });
    // Time for an unguarded save to read the file now and overwrite the update below.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(saved) << "the save did not wait for the lock";
    Message error;
    ASSERT_TRUE(WriteFileSafely(ini.string(), "[TForm1]\r\nTop=1\r\nOtherProgram=kept\r\n", error));
  }
  save.join();
  EXPECT_TRUE(save_error.empty()) << Render(save_error, nullptr);
  EXPECT_NE(ReadFileBytes(ini).find("OtherProgram=kept"), std::string::npos) << ReadFileBytes(ini);
}

TEST(PrintablePath, ControlBytesAreShownEscaped) {
  EXPECT_EQ(PrintablePath("a\nb\tc\x1B[2J\x7F.txt"), "a\\x0Ab\\x09c\\x1B[2J\\x7F.txt");
  EXPECT_EQ(PrintablePath("caf\xC3\xA9 ok.bin"), "caf\xC3\xA9 ok.bin");
}

}  // namespace
}  // namespace tevarro
