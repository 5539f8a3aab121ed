// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line as the core's host: dialogs become lines on standard error, questions are
// answered by options, file dialogs by the paths the command was given.
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>

#include "jtag/jtag_requests.h"
#include "shell/decisions.h"
#include "shell/host.h"
#include "shell/message_catalogue.h"

namespace tevarro::cli {

class CliDialogs final : public DialogHost {
 public:
  explicit CliDialogs(std::ostream& err) : err_(err) {}

  // --quiet: information is not shown, errors are.
  bool quiet = false;
  // The path each file dialog returns next (then cleared); none means "cancelled".
  std::optional<FileChoice> next_open;
  std::optional<FileChoice> next_save;

  // The language messages are rendered in (the session's, once it exists); null: built-in Spanish.
  void SetCatalogue(const MessageCatalogue* catalogue) { catalogue_ = catalogue; }

  using DialogHost::ShowError;
  using DialogHost::ShowInformation;
  void ShowError(const Message& text) override;
  void ShowInformation(const Message& text) override;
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

// The questions of an operation answered by the command's options: --yes for the chip-erase
// warning, --on-block-failure for a failing flash block (abort unless told otherwise; a retry is
// bounded). Each question is written to standard error as the window would show it.
class CliDecisions final : public Decisions {
 public:
  explicit CliDecisions(std::ostream& err) : err_(err) {}

  bool confirm_chip_erase = false;
  bool confirm_restore = false;
  BlockFailurePolicy on_block_failure = BlockFailurePolicy::Abort;
  // --tcs-position / --tpt-position: the table of each kind to take when an image holds several
  // (unset: the first listed). Off once the image is loaded: an appended file takes its first
  // tables.
  std::optional<std::int64_t> tcs_position, tpt_position;
  bool section_options = true;
  // A position the options named that the image does not hold; the command reports it.
  Message section_error;

  void SetCatalogue(const MessageCatalogue* catalogue) { catalogue_ = catalogue; }

  AbortRetryIgnore OnBlockFailure(const BlockFailure& failure) override;
  bool ConfirmChipErase(const ChipErase& erase) override;
  std::size_t ChooseSection(const std::vector<SectionChoice>& rows) override;
  // A command names its formats with --from: a file is read as that format or refused.
  bool OpenAsOtherFormat(const FormatFallback& fallback) override;
  // The command itself is the confirmation: the summary is said, and the write goes ahead.
  bool ConfirmWrite(const WriteConfirmation& write) override;
  // A restore writes once --yes was given; the plan is on standard error first.
  bool ConfirmRestore(const RestoreConfirmation& plan) override;

 private:
  std::ostream& err_;
  const MessageCatalogue* catalogue_ = nullptr;
};

// A dialog text as one line: carriage returns and line feeds become single spaces, other control
// characters \xNN.
std::string OneLine(const std::string& text);

}  // namespace tevarro::cli
