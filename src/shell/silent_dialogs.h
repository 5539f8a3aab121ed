// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dialog host that shows nothing and answers every question with "no": for hosts without a
// user (benchmarks, fuzzing). It keeps the last text it was given.
#include "shell/host.h"

namespace tevarro {

class SilentDialogs final : public DialogHost {
 public:
  void ShowError(const std::string& text) override { last_text = text; }
  void ShowInformation(const std::string& text) override { last_text = text; }
  bool ConfirmWarning(const std::string& text) override {
    last_text = text;
    return false;
  }
  AbortRetryIgnore AskAbortRetryIgnore(const std::string& text) override {
    last_text = text;
    return AbortRetryIgnore::Abort;
  }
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
