// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only line log (EepromLog, TerminalLog, FirmwareLog, JtagLog). Lines are only appended;
// the user may clear it, copy a selection or save it.
#include <string>
#include <string_view>
#include <vector>

#include "shell/observable.h"

namespace tevarro {

// A log line as a window or a terminal shows it: UTF-8 (wire bytes that are not UTF-8 are read as
// Windows-1252) and without the carriage return that ends a reply or the lone one before it.
std::string LogLineText(std::string_view line);

class LogView {
 public:
  void Append(std::string line);
  void Clear();
  const std::vector<std::string>& Lines() const { return lines_; }
  // Every line followed by carriage return and line feed, as the log is saved to a file.
  std::string SaveText() const;

  Signal<const std::string&> appended;
  Signal<> cleared;

 private:
  std::vector<std::string> lines_;
};

}  // namespace tevarro
