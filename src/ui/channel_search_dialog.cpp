// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/channel_search_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/message_catalogue.h"
#include "shell/catalogue_keys.h"

namespace tevarro {

// Asks for a channel name and hands it to on_search, leaving the finding to whoever set that
// callback. The window stays open after a search, so the same name can be sent again; Cancel or
// Esc closes it. Captions are set on construction and again at every showing.
TForm5::TForm5(const MessageCatalogue& catalogue, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), catalogue_(catalogue) {
  setObjectName("TForm5");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  caption_ = new QLabel(this);
  name_ = new QLineEdit(this);
  name_->setMaxLength(16);
  row->addWidget(caption_);
  row->addWidget(name_, 1);
  auto* buttons = new QHBoxLayout;
  search_ = new QPushButton(this);
  search_->setDefault(true);  // Enter in the field searches; Esc closes the window
  cancel_ = new QPushButton(this);
  buttons->addStretch();
  buttons->addWidget(search_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  layout->addLayout(row);
  layout->addLayout(buttons);
  connect(search_, &QPushButton::clicked, this, [this] {
    // on_search may be unset, and calling an empty std::function throws; without a callback the
    // button does nothing.
    if (on_search) on_search(name_->text().toStdString());
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  Retranslate();
}

void TForm5::Retranslate() {
  setWindowTitle(QString::fromStdString(catalogue_.Text(Key::ChannelSearchTitle)));
  caption_->setText(QString::fromStdString(catalogue_.Text(Key::ChannelNameCaption)));
  search_->setText(QString::fromStdString(catalogue_.Text(Key::SearchCaption)));
  cancel_->setText(QString::fromStdString(catalogue_.Text(Key::Cancel)));
}

void TForm5::showEvent(QShowEvent* event) {
  // The language may have changed while the window was hidden, so the captions are read again
  // before it appears.
  Retranslate();
  QDialog::showEvent(event);
}

}  // namespace tevarro
