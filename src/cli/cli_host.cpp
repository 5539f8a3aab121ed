// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_host.h"

#include <ostream>

#include "shell/display_text.h"

namespace tevarro::cli {

std::string OneLine(const std::string& text) {
  std::string out;
  bool in_break = false;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!in_break) out += ' ';
      in_break = true;
    } else {
      out += c;
      in_break = false;
    }
  }
  // A decoder's reply or a name inside the message must not drive the terminal it is read on.
  return EscapeControlCharacters(out);
}

std::string CliDialogs::Line(const Message& text) const { return OneLine(Render(text, catalogue_)); }

void CliDialogs::ShowError(const Message& text) {
  ++errors_;
  err_ << Line(text) << '\n';
}

void CliDialogs::ShowInformation(const Message& text) { err_ << Line(text) << '\n'; }

bool CliDialogs::ConfirmWarning(const Message& text) {
  err_ << Line(text) << '\n';
  return answer_warnings;
}

AbortRetryIgnore CliDialogs::AskAbortRetryIgnore(const Message& text) {
  err_ << Line(text) << '\n';
  return block_failure_answer;
}

std::optional<FileChoice> CliDialogs::ChooseOpenFile(const std::string&, const std::string&, int) {
  auto c = next_open;
  next_open.reset();
  return c;
}

std::optional<FileChoice> CliDialogs::ChooseSaveFile(const std::string&, const std::string&, const std::string&, int) {
  auto c = next_save;
  next_save.reset();
  return c;
}

}  // namespace tevarro::cli
