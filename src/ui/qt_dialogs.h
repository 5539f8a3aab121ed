// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed program's dialogs, clipboard and beep.
#include <QPointer>
#include <QWidget>

#include "shell/host.h"

namespace tevarro {

class QtDialogs final : public DialogHost {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void ShowError(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  bool ConfirmWarning(const std::string& text) override;
  AbortRetryIgnore AskAbortRetryIgnore(const std::string& text) override;
  void Beep() override;
  std::optional<FileChoice> ChooseOpenFile(const std::string& filter, const std::string& initial_dir,
                                           int filter_index) override;
  std::optional<FileChoice> ChooseSaveFile(const std::string& filter, const std::string& initial_dir,
                                           const std::string& file_name, int filter_index) override;
  std::string ClipboardText() override;
  void SetClipboardText(const std::string& text) override;

 private:
  QPointer<QWidget> parent_;
};

// "description|pattern|..." as Qt name filters: "description (pattern)" with ";" as spaces, and
// "*.*" as "*" (on Linux a file need not have an extension).
QStringList ToQtNameFilters(const std::string& filter);

}  // namespace tevarro
