// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/eeprom_page.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

#include "session/session.h"
#include "shell/own_texts.h"
#include "shell/hex_text.h"
#include "ui/eeprom_fields_page.h"
#include "ui/eeprom_grid_model.h"
#include "ui/log_view_widget.h"
#include "ui/status_box.h"
#include "shell/catalogue_keys.h"

namespace tevarro {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr Key kButtonText[] = {
    Key::ReceiveCaption, Key::SendCaption, Key::VerifyCaption, Key::ClearCaption, Key::ReadFileCaption,
    Key::SaveAsCaption};
constexpr Key kLengthText[] = {Key::LengthWholeEeprom, Key::LengthTo0AF, Key::LengthSelectedRow};
constexpr std::array<Key, StatusBox::kRows> kStatusText = {
    Key::TaskCaption, Key::EepromAddressCaption, Key::EepromErrorsCaption, Key::StatusSpeedCaption,
    Key::StatusTimeLeftCaption};
constexpr EepromLength kLengths[] = {EepromLength::All, EepromLength::Low, EepromLength::SelectedRow};
constexpr OwnText kToolText[] = {OwnText::Undo, OwnText::Redo, OwnText::GoToAddress,
                                  OwnText::Find, OwnText::FindNext, OwnText::CompareWithFile};
constexpr int kColumnWidth = 23;
constexpr int kRowHeight = 16;

}  // namespace

EepromPage::EepromPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  // Left column: buttons, length choice, status.
  auto* left = new QVBoxLayout;
  for (int b = 0; b < kButtonCount; ++b) {
    buttons_[b] = new QPushButton(this);
    left->addWidget(buttons_[b]);
  }
  length_group_ = new QGroupBox(this);
  auto* length_layout = new QVBoxLayout(length_group_);
  auto* length_buttons = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    lengths_[i] = new QRadioButton(length_group_);
    length_layout->addWidget(lengths_[i]);
    length_buttons->addButton(lengths_[i], i);
  }
  lengths_[static_cast<int>(length_)]->setChecked(true);
  connect(length_buttons, &QButtonGroup::idClicked, this, [this](int id) { length_ = kLengths[id]; });
  left->addWidget(length_group_);

  status_ = new StatusBox(this);
  left->addWidget(status_);
  left->addStretch();

  // Right: the two sub-pages.
  sub_pages_ = new QTabWidget(this);
  auto* splitter = new QSplitter(Qt::Vertical, sub_pages_);
  auto* editor_pane = new QWidget(splitter);
  auto* editor_layout = new QVBoxLayout(editor_pane);
  editor_layout->setContentsMargins(0, 0, 0, 0);
  editor_layout->setSpacing(2);
  // A tool bar rather than a row of buttons: at the smallest window the tools that do not fit
  // go behind its extension arrow instead of widening the page.
  auto* tool_bar = new QToolBar(editor_pane);
  tool_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const QKeySequence keys[kToolCount] = {QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Y),
                                         QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence::Find,
                                         QKeySequence(Qt::Key_F3), QKeySequence()};
  for (int t = 0; t < kToolCount; ++t) {
    tool_actions_[t] = tool_bar->addAction(QString());
    connect(tool_actions_[t], &QAction::triggered, this, [this, t] { RunTool(static_cast<Tool>(t)); });
    if (!keys[t].isEmpty()) {
      auto* shortcut = new QShortcut(keys[t], editor_pane);
      shortcut->setContext(Qt::WidgetWithChildrenShortcut);
      connect(shortcut, &QShortcut::activated, this, [this, t] { RunTool(static_cast<Tool>(t)); });
      tool_actions_[t]->setToolTip(keys[t].toString(QKeySequence::NativeText));
    }
    tools_[t] = qobject_cast<QToolButton*>(tool_bar->widgetForAction(tool_actions_[t]));
  }
  editor_layout->addWidget(tool_bar);
  grid_ = new QTableView(editor_pane);
  editor_layout->addWidget(grid_, 1);
  model_ = new EepromGridModel(session_.eeprom_image, session_.eeprom_editor, grid_);
  grid_->setModel(model_);
  auto* delegate = new EepromCellDelegate(session_.eeprom_image, grid_);
  grid_->setItemDelegate(delegate);
  // Enter commits the cell and moves on to the next, as hex editors do.
  connect(delegate, &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            if (hint != QAbstractItemDelegate::SubmitModelCache) return;
            const int address = CurrentAddress();
            if (address >= 0 && address + 1 < EepromImage::kSize) ShowAddress(address + 1);
          });
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  grid_->horizontalHeader()->setMinimumSectionSize(kColumnWidth / 2);
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) session_.eeprom_image.SelectRow(current.row());
          });
  log_ = new LogViewWidget(session_, session_.eeprom_log, splitter);
  splitter->addWidget(editor_pane);
  splitter->addWidget(log_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  // A newcomer facing 2048 "FF" cells learns what to press.
  auto* hex_page = new QWidget(sub_pages_);
  auto* hex_layout = new QVBoxLayout(hex_page);
  hex_layout->setContentsMargins(0, 0, 0, 0);
  unread_hint_ = new QLabel(hex_page);
  unread_hint_->setWordWrap(true);
  unread_hint_->setContentsMargins(4, 2, 4, 2);
  hex_layout->addWidget(unread_hint_);
  hex_layout->addWidget(splitter, 1);
  sub_pages_->addTab(hex_page, QString());
  fields_page_ = new EepromFieldsPage(session_.eeprom_fields, session_.catalogue, sub_pages_);
  sub_pages_->addTab(fields_page_, QString());

  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(sub_pages_, 1);
  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  progress_->setRange(0, 127);
  progress_->setValue(0);
  auto* page = new QVBoxLayout(this);
  page->addLayout(top, 1);
  page->addWidget(progress_);

  auto& transfer = session_.eeprom_transfer;
  connect(buttons_[kReceive], &QPushButton::clicked, this, [this] { StartTransfer(EepromDirection::Read); });
  connect(buttons_[kSend], &QPushButton::clicked, this, [this] { StartTransfer(EepromDirection::Write); });
  connect(buttons_[kVerify], &QPushButton::clicked, this, [this] { StartTransfer(EepromDirection::Verify); });
  connect(buttons_[kClear], &QPushButton::clicked, this, [this] { session_.eeprom_editor.ClearCommand(); });
  connect(buttons_[kLoad], &QPushButton::clicked, this, [this] { session_.eeprom_editor.LoadCommand(); });
  connect(buttons_[kSave], &QPushButton::clicked, this, [this] { session_.eeprom_editor.SaveCommand(); });

  status_connection_ = transfer.status_changed.Connect([this] { ShowStatus(); });
  finished_connection_ = transfer.finished.Connect([this](const EepromTransferResult&) { AfterTransfer(); });
  editor_connection_ =
      transfer.started.Connect([this](const EepromTransferRequest&) { sub_pages_->setCurrentIndex(0); });
  rows_connection_ = session_.eeprom_image.rows_changed.Connect([this](int, int) { UpdateUnreadHint(); });
  Retranslate();
  ShowStatus();
}

EepromPage::~EepromPage() {
  session_.eeprom_transfer.status_changed.Disconnect(status_connection_);
  session_.eeprom_transfer.started.Disconnect(editor_connection_);
  session_.eeprom_transfer.finished.Disconnect(finished_connection_);
  session_.eeprom_image.rows_changed.Disconnect(rows_connection_);
}

int EepromPage::CurrentAddress() const {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid() || current.column() >= EepromImage::kColumns) return -1;
  return current.row() * EepromImage::kColumns + current.column();
}

void EepromPage::ShowAddress(int address) {
  if (address < 0 || address >= EepromImage::kSize) return;
  sub_pages_->setCurrentIndex(0);
  const QModelIndex index = model_->index(address / EepromImage::kColumns, address % EepromImage::kColumns);
  grid_->setCurrentIndex(index);
  grid_->scrollTo(index);
}

void EepromPage::ShowFocus() {
  if (auto address = session_.eeprom_editor.TakeFocus()) ShowAddress(*address);
}

void EepromPage::StartTransfer(EepromDirection direction) {
  OperationContext ctx = session_.Context();
  session_.eeprom_transfer.Start(EepromRequestFor(direction, length_, session_.eeprom_image), ctx);
}

void EepromPage::ShowFindOutcome(const EepromFindOutcome& outcome) {
  auto& dialogs = *session_.host.dialogs;
  if (outcome.address) ShowAddress(*outcome.address);
  if (outcome.message.empty()) return;
  if (outcome.error) {
    dialogs.ShowError(outcome.message);
  } else {
    dialogs.ShowInformation(outcome.message);
  }
}

bool EepromPage::FindText(const std::string& pattern_text) {
  const EepromFindOutcome outcome = session_.eeprom_editor.FindText(pattern_text, CurrentAddress() + 1);
  ShowFindOutcome(outcome);
  return outcome.address.has_value();
}

void EepromPage::RunTool(Tool t) {
  auto& editor = session_.eeprom_editor;
  auto text = [&](OwnText id) { return Q(std::string(session_.catalogue.Own(id))); };
  switch (t) {
    case kUndo: editor.Undo(); break;
    case kRedo: editor.Redo(); break;
    case kGoTo: {
      bool ok = false;
      const QString typed = QInputDialog::getText(this, text(OwnText::GoToAddress).remove("..."),
                                                  text(OwnText::GoToAddressPrompt), QLineEdit::Normal, QString(), &ok);
      if (!ok) return;
      Message error;
      if (auto address = EepromEditor::GoToAddress(typed.toStdString(), error)) {
        ShowAddress(*address);
      } else {
        session_.host.dialogs->ShowError(error);
      }
      return;
    }
    case kFind: {
      bool ok = false;
      const QString typed = QInputDialog::getText(this, text(OwnText::Find).remove("..."), text(OwnText::FindPrompt),
                                                  QLineEdit::Normal, Q(editor.find_text()), &ok);
      if (ok && !typed.trimmed().isEmpty()) FindText(typed.toStdString());
      return;
    }
    case kFindNext:
      if (editor.find_text().empty()) {
        RunTool(kFind);
      } else {
        ShowFindOutcome(editor.FindNext(CurrentAddress() + 1));
      }
      return;
    case kCompare: editor.CompareWithFileCommand(); break;
    case kToolCount: return;
  }
  ShowFocus();
}

void EepromPage::AfterTransfer() {
  // The log keeps every row's line; the summary says at a glance how many differ and where.
  const auto summary = session_.eeprom_editor.VerifySummary();
  if (!summary) return;
  if (verify_summary_) verify_summary_->close();
  verify_summary_ = new QMessageBox(this);
  verify_summary_->setAttribute(Qt::WA_DeleteOnClose);
  verify_summary_->setWindowTitle(Q(session_.catalogue.Text(kButtonText[kVerify])));
  verify_summary_->setIcon(summary->differing_rows > 0 ? QMessageBox::Warning : QMessageBox::Information);
  verify_summary_->setText(Q(Render(summary->text, session_.catalogue)));
  verify_summary_->addButton(QMessageBox::Ok);
  if (summary->first_address) {
    auto* jump = verify_summary_->addButton(Q(std::string(session_.catalogue.Own(OwnText::JumpToFirst))),
                                            QMessageBox::ActionRole);
    const int address = *summary->first_address;
    connect(jump, &QPushButton::clicked, this, [this, address] { ShowAddress(address); });
  }
  verify_summary_->setModal(false);
  verify_summary_->show();
}

void EepromPage::UpdateUnreadHint() { unread_hint_->setVisible(session_.eeprom_image.IsErased()); }

void EepromPage::ShowStatus() {
  const EepromStatus& s = session_.eeprom_transfer.status();
  status_->ShowMessages(s, session_.catalogue);
  // The maximum stays at its last value when a single-row transfer leaves it alone.
  progress_->setMaximum(s.progress_max);
  progress_->setValue(s.progress);
  // A running transfer shows its progress now: the values change inside a receive event.
  progress_->repaint();
}

void EepromPage::Retranslate() {
  const auto& t = session_.catalogue;
  for (int b = 0; b < kButtonCount; ++b) buttons_[b]->setText(Q(t.Text(kButtonText[b])));
  length_group_->setTitle(Q(t.Text(Key::LengthGroupCaption)));
  for (int i = 0; i < 3; ++i) lengths_[i]->setText(Q(t.Text(kLengthText[i])));
  status_->Retranslate(t, Key::StatusGroupCaption, kStatusText);
  for (int i = 0; i < kToolCount; ++i) tool_actions_[i]->setText(Q(t.Own(kToolText[i])));
  sub_pages_->setTabText(0, Q(t.Text(Key::HexEditorPage)));
  sub_pages_->setTabText(1, Q(t.Text(Key::InterpretedFieldsPage)));
  fields_page_->Retranslate();
  unread_hint_->setText(Q(Render(Message(OwnText::UnreadEepromHint, {kButtonText[kReceive]}), t)));
  UpdateUnreadHint();
  ShowStatus();
}

}  // namespace tevarro
