// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_host.h"

#include <ostream>

#include "shell/display_text.h"
#include "shell/hex.h"
#include "shell/hex_text.h"
#include "shell/own_texts.h"

namespace tevarro::cli {

// Lets an operation run without a window: messages become single lines on the error stream, file
// dialogs hand back paths set beforehand, and questions are answered from fields the command fills
// in. All text written here passes through OneLine, where a run of line breaks counts once, so
// "a\r\n\r\nb" becomes "a b". The dialogs and the decisions each hold their own catalogue pointer,
// so a change of language must be set on both.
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

void CliDialogs::ShowInformation(const Message& text) {
  if (!quiet) err_ << Line(text) << '\n';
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

AbortRetryIgnore CliDecisions::OnBlockFailure(const BlockFailure& failure) {
  err_ << OneLine(Render(failure.text, catalogue_)) << '\n';
  const AbortRetryIgnore answer = AnswerBlockFailure(on_block_failure, failure.attempts);
  // With the Retry policy, an Abort answer means the bounded attempts are used up; the extra line
  // tells this apart from an abort that was asked for.
  if (on_block_failure == BlockFailurePolicy::Retry && answer == AbortRetryIgnore::Abort) {
    const Message given_up(OwnText::BlockRetriesExhausted,
                           {IntToHex(failure.block_start, 8), std::to_string(failure.attempts)});
    err_ << OneLine(Render(given_up, catalogue_)) << '\n';
  }
  return answer;
}

bool CliDecisions::ConfirmChipErase(const ChipErase& erase) {
  err_ << OneLine(Render(erase.text, catalogue_)) << '\n';
  return confirm_chip_erase;
}

bool CliDecisions::ConfirmWrite(const WriteConfirmation& write) {
  err_ << OneLine(Render(write.text, catalogue_)) << '\n';
  return true;
}

bool CliDecisions::ConfirmRestore(const RestoreConfirmation& plan) {
  err_ << OneLine(Render(plan.text, catalogue_)) << '\n';
  return confirm_restore;
}

std::size_t CliDecisions::ChooseSection(const std::vector<SectionChoice>& rows) {
  // The first row's signature decides for the whole list, so rows must not be empty and should
  // hold one kind of table.
  const auto& wanted = rows.front().signature == "TCS" ? tcs_position : tpt_position;
  if (!section_options || !wanted) return 0;
  std::string listed;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The row's text is read as hexadecimal and compared as a number, not as text.
    if (HexToInt64(rows[i].position_text) == *wanted) return i;
    listed += (i ? ", " : "") + rows[i].position_text;
  }
  // The return value can only name a row, so a miss still returns 0 and is told through
  // section_error alone. A command that does not look at it would go on with the first table.
  section_error = Message(OwnText::NoTableAtPosition,
                          {rows.front().signature, IntToHex(static_cast<std::uint64_t>(*wanted), 1), listed});
  return 0;
}

bool CliDecisions::OpenAsOtherFormat(const FormatFallback&) { return false; }

}  // namespace tevarro::cli
