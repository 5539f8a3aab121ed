// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dialog host that shows nothing: for hosts without a user (benchmarks, fuzzing). It keeps the
// last text it was given. SilentDecisions answers every question with "no".
#include "shell/decisions.h"
#include "shell/host.h"

namespace tevarro {

class SilentDialogs final : public DialogHost {
 public:
  using DialogHost::ShowError;
  using DialogHost::ShowInformation;
  void ShowError(const Message& text) override { last_text = Render(text, nullptr); }
  void ShowInformation(const Message& text) override { last_text = Render(text, nullptr); }
  void Beep() override {}
  std::optional<FileChoice> ChooseOpenFile(const std::string&, const std::string&, int) override { return {}; }
  std::optional<FileChoice> ChooseSaveFile(const std::string&, const std::string&, const std::string&, int) override {
    return {};
  }
  std::string ClipboardText() override { return clipboard; }
  void SetClipboardText(const std::string& text) override { clipboard = text; }

  std::string last_text;
  std::string clipboard;
};

}  // namespace tevarro

namespace tevarro {

// Decisions for hosts without a user: every failing block aborts, no chip is erased, the first
// section is taken, a file is only read in the format asked for, a write the host asked for goes
// ahead.
class SilentDecisions final : public Decisions {
 public:
  AbortRetryIgnore OnBlockFailure(const BlockFailure&) override { return AbortRetryIgnore::Abort; }
  bool ConfirmChipErase(const ChipErase&) override { return false; }
  std::size_t ChooseSection(const std::vector<SectionChoice>&) override { return 0; }
  bool OpenAsOtherFormat(const FormatFallback&) override { return false; }
  // The write was asked for by the host's own code, and there is nobody else to ask.
  bool ConfirmWrite(const WriteConfirmation&) override { return true; }
};

}  // namespace tevarro
