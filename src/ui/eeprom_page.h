// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Eeprom" page: the transfer and file buttons, the " Longitud " choice, the " Estado " group
// and the progress bar, and the two sub-pages "Editor Hexadecimal" (the grid over the image and
// EepromLog) and "Datos Interpretados". Every button forwards to the core; views redraw from it.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTabWidget;
class QTableView;

namespace tevarro {

class Session;
class LogViewWidget;
class EepromFieldsPage;
class EepromGridModel;

class EepromPage : public QWidget {
  Q_OBJECT
 public:
  EepromPage(Session& session, QWidget* parent = nullptr);
  ~EepromPage() override;

  // Captions from the catalogue (at start and after a language change).
  void Retranslate();

  // The window applies its layout rules and column widths to these.
  QTableView* HexGrid() const { return grid_; }
  LogViewWidget* EepromLogWidget() const { return log_; }
  QTabWidget* SubPages() const { return sub_pages_; }
  EepromFieldsPage* FieldsPage() const { return fields_page_; }
  EepromGridModel* GridModel() const { return model_; }
  QProgressBar* Progress() const { return progress_; }

  enum Button { kReceive, kSend, kVerify, kClear, kLoad, kSave, kButtonCount };
  QPushButton* ButtonAt(Button b) const { return buttons_[b]; }
  // The five status values: task, address, errors, speed, time left.
  QLabel* StatusValue(int i) const { return status_values_[i]; }
  // What to do with a grid that is still all FF, shown above it until something is read or loaded.
  QLabel* UnreadHint() const { return unread_hint_; }

 private:
  void ShowStatus();
  void UpdateUnreadHint();

  Session& session_;
  QPushButton* buttons_[kButtonCount] = {};
  QGroupBox* length_group_ = nullptr;
  QRadioButton* lengths_[3] = {};
  QGroupBox* status_group_ = nullptr;
  QLabel* status_captions_[5] = {};
  QLabel* status_values_[5] = {};
  QProgressBar* progress_ = nullptr;
  QTabWidget* sub_pages_ = nullptr;
  QTableView* grid_ = nullptr;
  EepromGridModel* model_ = nullptr;
  LogViewWidget* log_ = nullptr;
  EepromFieldsPage* fields_page_ = nullptr;
  int status_connection_ = 0;
  int editor_connection_ = 0;
  int rows_connection_ = 0;
  QLabel* unread_hint_ = nullptr;
};

}  // namespace tevarro
