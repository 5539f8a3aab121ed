// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status_box.h"

#include <QFormLayout>
#include <QLabel>

#include "shell/message_catalogue.h"

namespace tevarro {

// Builds five caption and value label pairs and later replaces their texts in place, index i
// meaning the same row in every array. Retranslate changes only the title and captions; values
// keep their wording until they are next shown.
StatusBox::StatusBox(QWidget* parent) : QGroupBox(parent) {
  auto* layout = new QFormLayout(this);
  for (int i = 0; i < kRows; ++i) {
    captions_[i] = new QLabel(this);
    values_[i] = new QLabel(this);
    values_[i]->setMinimumWidth(70);
    layout->addRow(captions_[i], values_[i]);
  }
}

void StatusBox::Retranslate(const MessageCatalogue& t, Key title, const std::array<Key, kRows>& captions) {
  setTitle(QString::fromStdString(t.Text(title)));
  for (int i = 0; i < kRows; ++i) captions_[i]->setText(QString::fromStdString(t.Text(captions[i])));
}

void StatusBox::ShowTexts(const std::array<std::string, kRows>& texts) {
  for (int i = 0; i < kRows; ++i) values_[i]->setText(QString::fromStdString(texts[static_cast<std::size_t>(i)]));
  repaint();
}

// The pointers must not be null, and need to stay valid only during this call.
void StatusBox::ShowValues(const std::array<const std::string*, kRows>& values) {
  for (int i = 0; i < kRows; ++i) values_[i]->setText(QString::fromStdString(*values[i]));
  repaint();
}

}  // namespace tevarro
