// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's command line as data: the window parses it (before the toolkit starts), and its
// --help and manual page are written from it.
#include <span>
#include <string_view>

namespace tevarro {

struct WindowOption {
  std::string_view short_name;  // "h", or empty
  std::string_view name;        // "help"
  std::string_view value;       // the value's placeholder, empty for a flag
  std::string_view help;        // one sentence
};

// Every option of `tevarro`, in the order the help lists them.
std::span<const WindowOption> WindowOptions();

}  // namespace tevarro
