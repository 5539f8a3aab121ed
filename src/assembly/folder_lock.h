// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder held for one program alone: the simulated decoder's state folder, which a program
// loads at start and saves at exit. Two programs on one folder would each save over what the
// other wrote (the last to end wins, and a write the first made is lost), so the second is
// refused while the first runs. The lock is the kernel's (flock on the folder itself): it goes
// with the program however it ends, a crash included, and leaves nothing behind in the folder.
#include <memory>
#include <string>

#include "shell/message.h"

namespace tevarro {

class FolderLock {
 public:
  // Holds dir (made first when it does not exist yet) for this program until the lock is
  // destroyed; nullptr with the reason when another program holds it or it cannot be taken.
  static std::unique_ptr<FolderLock> Take(const std::string& dir, Message& error);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace tevarro
