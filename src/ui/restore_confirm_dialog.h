// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question before a restore writes: what differs from the set, range by range with the bytes
// each would write, then OK to write it or Cancel (the default) to write nothing.
#include <QDialog>

#include "shell/decisions.h"
#include "shell/message_catalogue.h"

class QLabel;
class QListWidget;

namespace tevarro {

class RestoreConfirmDialog : public QDialog {
  Q_OBJECT
 public:
  // catalogue: the language (null: the built-in Spanish).
  RestoreConfirmDialog(const RestoreConfirmation& plan, const MessageCatalogue* catalogue, QWidget* parent = nullptr);

  QLabel* Heading() const { return heading_; }
  QListWidget* List() const { return list_; }

 private:
  QLabel* heading_ = nullptr;
  QListWidget* list_ = nullptr;
};

}  // namespace tevarro
