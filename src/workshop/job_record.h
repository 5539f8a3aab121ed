// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workshop record: jobs.log in the user's data folder, one line for every operation that
// wrote to a decoder, from either program, so that a shop can say later what was done to which
// board. The operations do not write it themselves: their completions are fed to the session's
// one JobRecord.
//
//   UTC-TIME<TAB>OPERATION<TAB>TARGET<TAB>RESULT<TAB>DETAIL
//   2024-05-17T09:30:05Z	jtag-send	flash1 7FE00000-7FF3FFFF	done	source=file bytes=140000 ...
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/data_dir.h"
#include "shell/message.h"
#include "shell/operation.h"
#include "workshop/wall_clock.h"

namespace tevarro {

struct JobLine {
  std::string operation;  // jtag-send, chip-erase, restore, eeprom-write, upload
  std::string target;     // the memory and its address range
  Outcome outcome = Outcome::Failed;
  std::string detail;     // the request and what came of it, as key=value words
};

// The line as appended, ending in a line feed; a tab or a line break inside a field (a file
// name) is written as \xNN so that it cannot start another field or line.
std::string JobLineText(std::int64_t utc_seconds, const JobLine& line);

// Appends text at the end of the file at path (created with mode 0644 when missing) in one
// write, under an exclusive advisory lock, then flushes it to disk. The file is opened for
// appending, so each write lands whole at the end even where another program appends at the same
// time without the lock; the lock covers the file systems where appending is not atomic (NFS) and
// a write the system cuts short. follow_link false: a symbolic link at path is refused (a folder
// received from elsewhere decides nothing about where we write). False with the reason.
bool AppendToFile(const std::string& path, std::string_view text, bool follow_link, Message& error);

class JobRecord {
 public:
  JobRecord(const DataFolders& folders, WallClock& clock) : folders_(folders), clock_(clock) {}

  // Appends line to jobs.log; false with the reason.
  bool Append(const JobLine& line, Message& error);
  // Where the record is.
  std::string Path() const { return folders_.WritePath("jobs.log"); }

 private:
  const DataFolders& folders_;
  WallClock& clock_;
};

}  // namespace tevarro
