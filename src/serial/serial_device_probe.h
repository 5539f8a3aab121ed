// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the operating system says about a serial device without opening it: whether it is there,
// whether this user may open it (and through which group), and which other programs have it open.
// platform/ asks the system; tests give the facts they need.
#include <string>
#include <vector>

namespace tevarro {

struct SerialDeviceFacts {
  bool exists = false;
  bool character_device = false;
  // The group that owns the device node, by name (its number when it has none).
  std::string group;
  // This user's processes may read and write it now.
  bool may_open = false;
  // The user is a member of group in the group database, and whether this login has it already
  // (a membership added since the login starts with the next one).
  bool member_of_group = false;
  bool group_in_this_login = false;
  // Other programs that have the device open, as "name (pid N)".
  std::vector<std::string> holders;
};

class SerialDeviceProbe {
 public:
  virtual ~SerialDeviceProbe() = default;
  // The facts about the device at path (a symbolic link is followed); nothing is opened.
  virtual SerialDeviceFacts Inspect(const std::string& path) = 0;
};

}  // namespace tevarro
