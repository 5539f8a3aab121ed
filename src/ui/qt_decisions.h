// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed program's answers to the questions an operation asks: message boxes (the failing
// flash block's Abort, Retry and Ignore, the chip-erase warning after a beep) and the section
// chooser, in the window's language.
#include <QPointer>
#include <QWidget>

#include "shell/decisions.h"
#include "shell/message_catalogue.h"

namespace tevarro {

class QtDecisions final : public Decisions {
 public:
  explicit QtDecisions(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  // The language the questions are shown in (null: the built-in Spanish); it must outlive its use.
  void SetCatalogue(const MessageCatalogue* catalogue) { catalogue_ = catalogue; }

  AbortRetryIgnore OnBlockFailure(const BlockFailure& failure) override;
  bool ConfirmChipErase(const ChipErase& erase) override;
  std::size_t ChooseSection(const std::vector<SectionChoice>& rows) override;
  bool OpenAsOtherFormat(const FormatFallback& fallback) override;
  bool ConfirmWrite(const WriteConfirmation& write) override;
  // The restore's plan in a dialog of its own: the heading, the list of ranges, OK and Cancel.
  bool ConfirmRestore(const RestoreConfirmation& plan) override;

 private:
  QString Text(const Message& text) const;

  QPointer<QWidget> parent_;
  const MessageCatalogue* catalogue_ = nullptr;
};

}  // namespace tevarro
