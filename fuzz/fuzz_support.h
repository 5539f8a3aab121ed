/*
 * Drops messages and answers each question at once with a refusal, so a run never waits for a
 * user; no state passes between calls.
 */
#pragma once
// A dialog host that answers nothing, for fuzzers.
#include "shell/host.h"

namespace tevarro::fuzz {

class SilentDialogs final : public DialogHost {
 public:
  void ShowError(const std::string&) override {}
  void ShowInformation(const std::string&) override {}
  bool ConfirmWarning(const std::string&) override { return false; }
  // A fixed Retry could keep a caller's retry loop going forever.
  AbortRetryIgnore AskAbortRetryIgnore(const std::string&) override { return AbortRetryIgnore::Abort; }
  void Beep() override {}
  std::optional<FileChoice> ChooseOpenFile(const std::string&, const std::string&, int) override { return {}; }
  std::optional<FileChoice> ChooseSaveFile(const std::string&, const std::string&, const std::string&, int) override {
    return {};
  }
  std::string ClipboardText() override { return {}; }
  // The text is discarded, so ClipboardText stays empty even after a copy.
  void SetClipboardText(const std::string&) override {}
};

}  // namespace tevarro::fuzz
