// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Sintonización" page: the channel and transponder grids (views over the core's tables), the
// column of table commands, the " Transpondedor " summary and " Status " box of the selected
// channel, the " Secciones Activas " positions, and the dialogs TForm2 to TForm5. Every command is
// forwarded to the core's TuningTab / TuningTables; the page redraws from them.
#include <QWidget>
#include <optional>

class QCheckBox;
class QPoint;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tevarro {

class Session;
class TuningTableModel;
class TForm2;
class TForm3;
class TForm5;
enum class TableKind;
enum class ChannelSortKey;
enum class SortDirection;

class TuningPage : public QWidget {
  Q_OBJECT
 public:
  TuningPage(Session& session, QWidget* parent = nullptr);
  ~TuningPage() override;

  // Captions and headings from the catalogue (at start and after a language change).
  void Retranslate();

  // The window applies its column-width rule and layout to these.
  QTableView* ChannelGrid() const { return grids_[0]; }
  QTableView* TransponderGrid() const { return grids_[1]; }
  QTabWidget* TablePages() const { return pages_; }
  TuningTableModel* Model(int page) const { return models_[page]; }

  enum Button { kRead, kSave, kMove, kDelete, kEdit, kSearch, kCopy, kCut, kPaste, kAppend, kButtonCount };
  QPushButton* ButtonAt(Button b) const { return buttons_[b]; }
  QLineEdit* DestinationField() const { return destination_; }
  QGroupBox* StatusBox() const { return status_box_; }
  QCheckBox* StatusCheck(int i) const { return status_checks_[i]; }  // Activo, Bloqueo, Favorito, Desconocido
  QComboBox* EncryptionList() const { return encryption_; }
  // The eight TransponderSummary values, in the order of their captions.
  QLabel* SummaryValue(int i) const { return summary_values_[i]; }
  QLabel* ChannelPositionText() const { return position_values_[0]; }
  QLabel* TransponderPositionText() const { return position_values_[1]; }
  TForm2* ChannelDialog() const { return form2_; }
  TForm3* TransponderDialog() const { return form3_; }
  TForm5* SearchWindow() const { return form5_; }

  // The selected slots (1-based) of a grid; the current row when nothing is selected.
  std::pair<int, int> Selection(TableKind kind) const;
  // Opens TForm2 or TForm3 for the first selected row, as "Editar..." does.
  void EditSelected(TableKind kind);
  // Re-evaluates the enabling rules and the shown positions.
  void UpdateStates();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TableKind ShownKind() const;
  void AfterFiles();
  // The " Transpondedor " and " Status " boxes as the core's summary says.
  void DrawSummary();
  void Run(Button b);
  // The selection follows the rows the last command moved (the core says where).
  void ApplySelection();
  void AfterEdit();
  void SortChannels(ChannelSortKey key, SortDirection direction);
  // The list was reordered by other means: the heading no longer shows a sort order.
  void ForgetSortOrder();
  void ShowSortIndicator();
  // Undo, redo, reorder by a column and CSV import, on a grid's context menu.
  void ShowGridMenu(TableKind kind, const QPoint& global);

  Session& session_;
  QTabWidget* pages_ = nullptr;
  QTableView* grids_[2] = {};
  TuningTableModel* models_[2] = {};
  QPushButton* buttons_[kButtonCount] = {};
  QLineEdit* destination_ = nullptr;
  std::string destination_shown_ = "1";
  QGroupBox* summary_box_ = nullptr;
  QLabel* summary_captions_[8] = {};
  QLabel* summary_values_[8] = {};
  QGroupBox* status_box_ = nullptr;
  QCheckBox* status_checks_[4] = {};
  QLabel* encryption_caption_ = nullptr;
  QComboBox* encryption_ = nullptr;
  QGroupBox* sections_box_ = nullptr;
  QLabel* position_captions_[2] = {};
  QLabel* position_values_[2] = {};
  TForm2* form2_ = nullptr;
  TForm3* form3_ = nullptr;
  TForm5* form5_ = nullptr;
  std::optional<ChannelSortKey> sorted_by_;
  SortDirection sort_direction_{};
  int state_connection_ = 0;
  int files_connection_ = 0;
  int summary_connection_ = 0;
  int resize_connection_ = 0;
};

}  // namespace tevarro
