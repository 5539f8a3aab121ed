/*
 * Keeps log lines in order and signals each change after making it, so listeners find the new
 * state.
 */
#include "serial/log_view.h"

namespace tevarro {

void LogView::Append(std::string line) {
  lines_.push_back(std::move(line));
  appended.Emit(lines_.back());
}

void LogView::Clear() {
  lines_.clear();
  cleared.Emit();
}

std::string LogView::SaveText() const {
  std::string out;
  for (const auto& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace tevarro
