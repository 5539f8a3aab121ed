// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line as the core's host: dialogs become lines on standard error, questions are
// answered by options, file dialogs by the paths the command was given.
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>

#include "shell/host.h"
#include "shell/message_catalogue.h"

namespace tevarro::cli {

class CliDialogs final : public DialogHost {
 public:
  explicit CliDialogs(std::ostream& err) : err_(err) {}

  // Answers of the questions (--yes, --on-block-failure).
  bool answer_warnings = false;
  AbortRetryIgnore block_failure_answer = AbortRetryIgnore::Abort;
  // The path each file dialog returns next (then cleared); none means "cancelled".
  std::optional<FileChoice> next_open;
  std::optional<FileChoice> next_save;

  // The language messages are rendered in (the session's, once it exists); null: built-in Spanish.
  void SetCatalogue(const MessageCatalogue* catalogue) { catalogue_ = catalogue; }

  using DialogHost::ShowError;
  using DialogHost::ShowInformation;
  void ShowError(const Message& text) override;
  void ShowInformation(const Message& text) override;
  bool ConfirmWarning(const Message& text) override;
  AbortRetryIgnore AskAbortRetryIgnore(const Message& text) override;
  void Beep() override {}
  std::optional<FileChoice> ChooseOpenFile(const std::string& filter, const std::string& initial_dir,
                                           int filter_index) override;
  std::optional<FileChoice> ChooseSaveFile(const std::string& filter, const std::string& initial_dir,
                                           const std::string& file_name, int filter_index) override;
  std::string ClipboardText() override { return clipboard_; }
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }

  int errors_shown() const { return errors_; }

 private:
  std::string Line(const Message& text) const;

  std::ostream& err_;
  const MessageCatalogue* catalogue_ = nullptr;
  std::string clipboard_;  // shared by the operations of one command
  int errors_ = 0;
};

// A dialog text as one line: carriage returns and line feeds become single spaces, other control
// characters \xNN.
std::string OneLine(const std::string& text);

}  // namespace tevarro::cli
