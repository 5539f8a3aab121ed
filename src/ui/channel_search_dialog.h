// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm5, "Buscar canal": a tool window that stays above the main window and is not modal, so a
// name can be searched for repeatedly, each time from the channel after the current selection.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tevarro {

class MessageCatalogue;

class TForm5 : public QDialog {
  Q_OBJECT
 public:
  TForm5(const MessageCatalogue& catalogue, QWidget* parent = nullptr);

  // Runs one search with the field's text (the page does the finding and the selecting).
  std::function<void(const std::string& text)> on_search;

  QLineEdit* NameField() const { return name_; }
  QPushButton* SearchButton() const { return search_; }
  void Retranslate();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const MessageCatalogue& catalogue_;
  QLabel* caption_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* search_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tevarro
