// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Eeprom" page: the transfer and file buttons, the " Longitud " choice, the " Estado " group
// and the progress bar, and the two sub-pages "Editor Hexadecimal" (the grid over the image and
// EepromLog) and "Datos Interpretados". Every button forwards to the core; views redraw from it.
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "eeprom/eeprom_editor.h"
#include "eeprom/eeprom_transfer.h"
#include "ui/status_box.h"

class QLabel;
class QAction;
class QToolButton;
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
class EepromTextDelegate;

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
  QLabel* StatusValue(int i) const { return status_->Value(i); }
  // What to do with a grid that is still all FF, shown above it until something is read or loaded.
  QLabel* UnreadHint() const { return unread_hint_; }

  // The hex editor's tools above the grid.
  enum Tool { kUndo, kRedo, kGoTo, kFind, kFindNext, kCompare, kToolCount };
  QToolButton* ToolAt(Tool t) const { return tools_[t]; }
  // Shows the cell at address (current and selected, scrolled into view).
  void ShowAddress(int address);
  // Finds the bytes of pattern_text after the current cell and marks all of them; false (and a
  // message) when not found.
  bool FindText(const std::string& pattern_text);
  // The byte the text column's cursor is on, when the current cell is in that column; else -1.
  int TextCursorAddress() const;
  // Puts the text column's cursor on the byte at address.
  void ShowTextCursor(int address);
  // The summary shown after "Verificar", while it is open.
  QMessageBox* VerifySummary() const { return verify_summary_; }

 protected:
  // Typing over the grid: hex digits over the cells, characters over the text column.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowStatus();
  void StartTransfer(EepromDirection direction);
  void RunTool(Tool t);
  void ShowFocus();
  void ShowFindOutcome(const EepromFindOutcome& outcome);
  void MarkRange(int address, int length);
  void AfterTransfer();
  int CurrentAddress() const;
  void UpdateUnreadHint();

  Session& session_;
  QPushButton* buttons_[kButtonCount] = {};
  QGroupBox* length_group_ = nullptr;
  QRadioButton* lengths_[3] = {};
  EepromLength length_ = EepromLength::All;
  StatusBox* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTabWidget* sub_pages_ = nullptr;
  QTableView* grid_ = nullptr;
  EepromGridModel* model_ = nullptr;
  LogViewWidget* log_ = nullptr;
  EepromFieldsPage* fields_page_ = nullptr;
  QAction* tool_actions_[kToolCount] = {};
  QToolButton* tools_[kToolCount] = {};
  QKeySequence tool_keys_[kToolCount];
  EepromTextDelegate* text_delegate_ = nullptr;
  int text_offset_ = 0;  // the character of the text column's cursor in the current row
  // Tracks the box without a connection that could outlive the page.
  QPointer<QMessageBox> verify_summary_;
  int status_connection_ = 0;
  int editor_connection_ = 0;
  int finished_connection_ = 0;
  int rows_connection_ = 0;
  QLabel* unread_hint_ = nullptr;
};

}  // namespace tevarro
