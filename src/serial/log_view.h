#pragma once
// A read-only line log (EepromLog, TerminalLog, FirmwareLog, JtagLog). Lines are only appended;
// the user may clear it, copy a selection or save it.
#include <string>
#include <vector>

#include "shell/observable.h"

namespace tevarro {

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
