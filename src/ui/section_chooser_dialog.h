// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm4, "Secciones activas": picks one of several tables of the same kind found in an image.
// It has no close box; only "Ok" ends it.
#include <QDialog>

#include <functional>
#include <vector>

#include "shell/decisions.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tevarro {

class MessageCatalogue;

class TForm4 : public QDialog {
  Q_OBJECT
 public:
  TForm4(const MessageCatalogue& catalogue, QWidget* parent = nullptr);

  // Shows the rows modally with row 1 selected; the index of the row chosen with "Ok".
  std::size_t ChooseSection(const std::vector<SectionChoice>& rows);
  QTreeWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }
  void Retranslate();

  // Called with the dialog shown, before it waits (tests answer it from here).
  std::function<void(TForm4&)> on_shown;

 public Q_SLOTS:
  // Without a close box, Esc does not end the choice either.
  void reject() override {}

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const MessageCatalogue& catalogue_;
  QLabel* caption_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace tevarro
