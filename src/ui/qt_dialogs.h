// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed program's dialogs, clipboard and beep.
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "shell/host.h"
#include "shell/message_catalogue.h"

namespace tevarro {

class QtDialogs final : public DialogHost {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  // The catalogue whose language messages are shown in (null: the built-in Spanish); it must
  // outlive its use here.
  void SetCatalogue(const MessageCatalogue* catalogue) { catalogue_ = catalogue; }

  using DialogHost::ShowError;
  using DialogHost::ShowInformation;
  void ShowError(const Message& text) override;
  void ShowInformation(const Message& text) override;
  void Beep() override;
  std::optional<FileChoice> ChooseOpenFile(const std::string& filter, const std::string& initial_dir,
                                           int filter_index) override;
  std::optional<FileChoice> ChooseSaveFile(const std::string& filter, const std::string& initial_dir,
                                           const std::string& file_name, int filter_index) override;
  std::string ClipboardText() override;
  void SetClipboardText(const std::string& text) override;

 private:
  QString Spoken(const Message& text) const;
  int Box(QMessageBox::Icon icon, const Message& text, QMessageBox::StandardButtons buttons,
          QMessageBox::StandardButton default_button) const;

  QPointer<QWidget> parent_;
  const MessageCatalogue* catalogue_ = nullptr;
};

// "description|pattern|..." as Qt name filters: "description (pattern)" with ";" as spaces, and
// "*.*" as "*" (on Linux a file need not have an extension).
QStringList ToQtNameFilters(const std::string& filter);

}  // namespace tevarro
