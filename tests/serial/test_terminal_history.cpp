// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/terminal_history.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/fakes.h"

namespace tevarro::testing {
namespace {

struct HistoryFileTest : ::testing::Test {
  TempDir dir;
  std::string path = dir.str() + TerminalHistory::kFileName;
  Message error;
};

TEST_F(HistoryFileTest, UpAndDownWalkTheLinesAndKeepTheDraft) {
  TerminalHistory h;
  ASSERT_TRUE(h.Open(path, error)) << Render(error, nullptr);  // no file yet: empty
  EXPECT_EQ(h.Older("typed"), "typed");
  for (const char* line : {"%PR?", "%EE?00010", "%EE?00010", "%DL?"}) ASSERT_TRUE(h.Add(line, error)) << Render(error, nullptr);
  EXPECT_EQ(h.Entries(), (std::vector<std::string>{"%PR?", "%EE?00010", "%DL?"}));  // a repeat kept once
  EXPECT_EQ(h.Older("%F"), "%DL?");
  EXPECT_EQ(h.Older(""), "%EE?00010");
  EXPECT_EQ(h.Older(""), "%PR?");
  EXPECT_EQ(h.Older(""), "%PR?");  // the oldest stays
  EXPECT_EQ(h.Newer(), "%EE?00010");
  EXPECT_EQ(h.Newer(), "%DL?");
  EXPECT_EQ(h.Newer(), "%F");  // past the newest: the draft again
  EXPECT_EQ(h.Newer(), "%F");

  // Kept across runs.
  TerminalHistory again;
  ASSERT_TRUE(again.Open(path, error));
  EXPECT_EQ(again.Entries(), h.Entries());
  EXPECT_EQ(ReadFileBytes(path), "%PR?\n%EE?00010\n%DL?\n");
}

TEST_F(HistoryFileTest, TheFileStaysWithinItsBounds) {
  TerminalHistory h;
  ASSERT_TRUE(h.Open(path, error));
  for (std::size_t i = 0; i < TerminalHistory::kMaxEntries + 50; ++i) h.Add("%PR?" + std::to_string(i), error);
  EXPECT_EQ(h.Entries().size(), TerminalHistory::kMaxEntries);
  EXPECT_EQ(h.Entries().front(), "%PR?50");  // the oldest went first
  // Long lines: the byte bound holds before the count does.
  const std::string long_line(TerminalHistory::kMaxLineBytes - 1, 'A');
  for (int i = 0; i < 200; ++i) h.Add(long_line + std::to_string(i % 2), error);
  // Lines over the limit are not kept at all.
  h.Add(std::string(TerminalHistory::kMaxLineBytes + 1, 'B'), error);
  EXPECT_LE(ReadFileBytes(path).size(), TerminalHistory::kMaxFileBytes);
  EXPECT_EQ(h.Entries().back(), long_line + "1");

  // A file grown by hand past every bound is read within them, bad lines skipped.
  std::string big;
  for (int i = 0; i < 3000; ++i) big += "%EE?" + std::to_string(i) + "\r\n";
  big += std::string(TerminalHistory::kMaxLineBytes + 5, 'x') + "\n\nlast";
  WriteFileBytes(path, big);
  TerminalHistory read;
  ASSERT_TRUE(read.Open(path, error));
  EXPECT_EQ(read.Entries().size(), TerminalHistory::kMaxEntries);
  EXPECT_EQ(read.Entries().back(), "last");
  EXPECT_EQ(read.Entries()[read.Entries().size() - 2], "%EE?2999");
}

TEST_F(HistoryFileTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays) {
  TerminalHistory h;
  ASSERT_TRUE(h.Open(path, error));
  ASSERT_TRUE(h.Add("%PR?", error));
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  ::chmod(dir.str().c_str(), 0555);
  error = Message();
  EXPECT_FALSE(h.Add("%DL?", error));
  EXPECT_FALSE(error.empty());
  ::chmod(dir.str().c_str(), 0755);
  EXPECT_EQ(ReadFileBytes(path), "%PR?\n");
  EXPECT_EQ(h.Entries().back(), "%DL?");  // still recalled in this run
}

}  // namespace
}  // namespace tevarro::testing
