// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_decisions.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/restore_confirm_dialog.h"
#include "ui/section_chooser_dialog.h"

namespace tevarro {

QString QtDecisions::Text(const Message& text) const { return QString::fromStdString(Render(text, catalogue_)); }

AbortRetryIgnore QtDecisions::OnBlockFailure(const BlockFailure& failure) {
  const auto answer = QMessageBox::question(parent_, "Tevarro", Text(failure.text),
                                            QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                                            QMessageBox::Retry);
  if (answer == QMessageBox::Retry) return AbortRetryIgnore::Retry;
  if (answer == QMessageBox::Ignore) return AbortRetryIgnore::Ignore;
  return AbortRetryIgnore::Abort;
}

bool QtDecisions::ConfirmChipErase(const ChipErase& erase) {
  QApplication::beep();
  // Cancel is the default: a hurried Enter erases nothing.
  return QMessageBox::warning(parent_, "Tevarro", Text(erase.text), QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) == QMessageBox::Ok;
}

bool QtDecisions::ConfirmWrite(const WriteConfirmation& write) {
  // Cancel is the default, as for the chip erase: the box must be read, not pressed away.
  QMessageBox box(QMessageBox::Question, "Tevarro", Text(write.text), QMessageBox::Ok | QMessageBox::Cancel, parent_);
  box.setObjectName("WriteConfirmation");
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

std::size_t QtDecisions::ChooseSection(const std::vector<SectionChoice>& rows) {
  const MessageCatalogue defaults;
  TForm4 chooser(catalogue_ != nullptr ? *catalogue_ : defaults, parent_);
  return chooser.ChooseSection(rows);
}

bool QtDecisions::OpenAsOtherFormat(const FormatFallback& fallback) {
  // Yes is the default: nothing is lost by opening a file, and the image can be undone.
  return QMessageBox::question(parent_, "Tevarro", Text(fallback.text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtDecisions::ConfirmRestore(const RestoreConfirmation& plan) {
  RestoreConfirmDialog dialog(plan, catalogue_, parent_);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace tevarro
