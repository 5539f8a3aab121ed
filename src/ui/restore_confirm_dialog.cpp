// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/restore_confirm_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tevarro {

// Builds a modal question from a restore plan: its text as a wrapping heading, its rows as a list,
// and OK and Cancel below. The strings are rendered once, here, so neither the plan nor the
// catalogue is needed afterwards. The answer is the dialog's result code: OK accepts, Cancel
// rejects.
RestoreConfirmDialog::RestoreConfirmDialog(const RestoreConfirmation& plan, const MessageCatalogue* catalogue,
                                           QWidget* parent)
    : QDialog(parent) {
  auto text = [catalogue](const Message& m) { return QString::fromStdString(Render(m, catalogue)); };
  setWindowTitle(text(OwnText::RestoreConfirmTitle));
  heading_ = new QLabel(text(plan.text), this);
  heading_->setWordWrap(true);
  list_ = new QListWidget(this);
  // Addresses line up in a fixed-width font.
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The rows are there to be read; selecting one would suggest that a part of the plan can be
  // picked.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  for (const Message& row : plan.rows) list_->addItem(text(row));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Cancel is the default: a hurried Enter writes nothing.
  buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setFocus();
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  // The stretch of 1 gives the list the spare height when the dialog grows.
  layout->addWidget(list_, 1);
  layout->addWidget(buttons);
  resize(560, 360);
}

}  // namespace tevarro
