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
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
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
#include "ui/wrapping_row.h"
#include "shell/catalogue_keys.h"

namespace tevarro {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Indexed like buttons_, as kButtonHint is: kButtonText[kVerify] and kButtonText[kReceive] are
// looked up by button, so a reordering must be made in all of them together.
constexpr Key kButtonText[] = {
    Key::ReceiveCaption, Key::SendCaption, Key::VerifyCaption, Key::ClearCaption, Key::ReadFileCaption,
    Key::SaveAsCaption};
constexpr Key kLengthText[] = {Key::LengthWholeEeprom, Key::LengthTo0AF, Key::LengthSelectedRow};
constexpr std::array<Key, StatusBox::kRows> kStatusText = {
    Key::TaskCaption, Key::EepromAddressCaption, Key::EepromErrorsCaption, Key::StatusSpeedCaption,
    Key::StatusTimeLeftCaption};
// The position is the radio button's id in the group and must match kLengthText.
constexpr EepromLength kLengths[] = {EepromLength::All, EepromLength::Low, EepromLength::SelectedRow};
// Indexed by Tool, in step with kToolHint and the key list in the constructor.
constexpr OwnText kToolText[] = {OwnText::Undo, OwnText::Redo, OwnText::GoToAddress,
                                  OwnText::Find, OwnText::FindNext, OwnText::CompareWithFile};
constexpr OwnText kToolHint[] = {OwnText::UndoHint, OwnText::RedoHint, OwnText::GoToAddressHint,
                                  OwnText::FindHint, OwnText::FindNextHint, OwnText::CompareWithFileHint};
constexpr OwnText kButtonHint[] = {OwnText::EepromReceiveHint, OwnText::EepromSendHint, OwnText::EepromVerifyHint,
                                   OwnText::EepromClearHint, OwnText::EepromLoadHint, OwnText::EepromSaveHint};
constexpr int kColumnWidth = 23;
constexpr int kRowHeight = 16;

}  // namespace

// The session is kept by reference and must outlive the page. Widgets are built first, then the
// session's signals are connected, and the texts come last through Retranslate.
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
  // The enum value itself serves as the index here, while a click goes through kLengths; both work
  // only while the two orders agree.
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
  // The tools wrap onto a second line when the page is narrow: none hides behind an arrow.
  auto* tool_row = new QWidget(editor_pane);
  auto* tools = new WrappingRow(tool_row, 2);
  // One entry per Tool, in its order. The empty last one leaves the comparison without a shortcut.
  const QKeySequence keys[kToolCount] = {QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Y),
                                         QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence::Find,
                                         QKeySequence(Qt::Key_F3), QKeySequence()};
  for (int t = 0; t < kToolCount; ++t) {
    tool_actions_[t] = new QAction(this);
    connect(tool_actions_[t], &QAction::triggered, this, [this, t] { RunTool(static_cast<Tool>(t)); });
    if (!keys[t].isEmpty()) {
      // The shortcut belongs to the editor pane and not to the action, so it works only while the
      // focus is inside that pane. Ctrl+Z in a box on the fields page therefore stays with that
      // box.
      auto* shortcut = new QShortcut(keys[t], editor_pane);
      shortcut->setContext(Qt::WidgetWithChildrenShortcut);
      connect(shortcut, &QShortcut::activated, this, [this, t] { RunTool(static_cast<Tool>(t)); });
    }
    // Kept because Retranslate names the shortcut in the tooltip.
    tool_keys_[t] = keys[t];
    tools_[t] = new QToolButton(tool_row);
    tools_[t]->setDefaultAction(tool_actions_[t]);
    tools_[t]->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools_[t]->setAutoRaise(true);
    tools->addWidget(tools_[t]);
  }
  editor_layout->addWidget(tool_row);
  grid_ = new QTableView(editor_pane);
  editor_layout->addWidget(grid_, 1);
  model_ = new EepromGridModel(session_.eeprom_image, session_.eeprom_editor, grid_);
  // The view creates its selection model here, so the connections to selectionModel() further down
  // must come after this call.
  grid_->setModel(model_);
  auto* delegate = new EepromCellDelegate(session_.eeprom_image, grid_);
  grid_->setItemDelegate(delegate);
  text_delegate_ = new EepromTextDelegate(grid_);
  // The delegate asks for cursor and selection while it paints and stores neither, so a change of
  // either needs a repaint of the viewport to show.
  text_delegate_->cursor = [this] { return TextCursorAddress(); };
  text_delegate_->marked = [this](int address) {
    return grid_->selectionModel()->isSelected(
        model_->index(address / EepromImage::kColumns, address % EepromImage::kColumns));
  };
  // A column's delegate takes precedence over the one set for the whole grid.
  grid_->setItemDelegateForColumn(EepromGridModel::kAsciiColumn, text_delegate_);
  // Enter commits the cell and moves on to the next, as hex editors do.
  connect(delegate, &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            // The standard delegate gives this hint for Enter, after it has sent commitData, so
            // the cell is already written when the cursor moves. Tab and Escape come with other
            // hints and are left to the view.
            if (hint != QAbstractItemDelegate::SubmitModelCache) return;
            const int address = CurrentAddress();
            // On the last byte, address 2047, the cursor stays where it is.
            if (address >= 0 && address + 1 < EepromImage::kSize) ShowAddress(address + 1);
          });
  // Normally everything fits; a narrower window still reaches the text column, under its heading.
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  grid_->horizontalHeader()->setMinimumSectionSize(kColumnWidth / 2);
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Digits typed over a cell overwrite it (the page's key filter); F2 or a double click opens
  // the cell's editor.
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  // Keys arrive at the grid itself but mouse presses at its viewport, so eventFilter has to watch
  // both.
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (!current.isValid()) return;
            // Keeps the image's selected row in step with the grid, for the length choice that
            // covers only that row.
            session_.eeprom_image.SelectRow(current.row());
            // Moving to another cell ends digit entry begun in the old one.
            session_.eeprom_editor.ResetTyping();
            grid_->viewport()->update();
          });
  // Qt repaints only the cells whose selection changed, but the text column also draws marks for
  // bytes selected in the other columns, so the whole viewport is updated.
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, grid_->viewport(),
          qOverload<>(&QWidget::update));
  log_ = new LogViewWidget(session_, session_.eeprom_log, splitter);
  // Both panes already have the splitter as parent; adding them explicitly fixes their order, on
  // which the stretch factors by index depend.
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
  // The hex page must stay the first tab: ShowAddress and the transfer's started handler select it
  // by index 0.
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
  // Starting a transfer brings the hex page with its log to the front, also when the fields page
  // was showing.
  editor_connection_ =
      transfer.started.Connect([this](const EepromTransferRequest&) { sub_pages_->setCurrentIndex(0); });
  rows_connection_ = session_.eeprom_image.rows_changed.Connect([this](int, int) { UpdateUnreadHint(); });
  // Comes after all widgets exist, since it sets text on each group of them, the fields page
  // included.
  Retranslate();
  ShowStatus();
}

// The callbacks capture this while the session lives on, so each connection is ended here. The
// grid model and the fields page end their own when they are deleted as children.
EepromPage::~EepromPage() {
  session_.eeprom_transfer.status_changed.Disconnect(status_connection_);
  session_.eeprom_transfer.started.Disconnect(editor_connection_);
  session_.eeprom_transfer.finished.Disconnect(finished_connection_);
  session_.eeprom_image.rows_changed.Disconnect(rows_connection_);
}

// The text column is one cell per row, so the view knows only the row; text_offset_ adds the
// character. Row 3 with offset 5 is address 53. Gives -1 when the current cell is not in the text
// column.
int EepromPage::TextCursorAddress() const {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid() || current.column() != EepromGridModel::kAsciiColumn) return -1;
  return current.row() * EepromImage::kColumns + text_offset_;
}

// An address outside the memory is ignored, so callers may step one too far at either end.
void EepromPage::ShowTextCursor(int address) {
  if (address < 0 || address >= EepromImage::kSize) return;
  // Set before the current cell moves, because that move makes the text column repaint with the
  // new offset.
  text_offset_ = address % EepromImage::kColumns;
  const QModelIndex index = model_->index(address / EepromImage::kColumns, EepromGridModel::kAsciiColumn);
  grid_->setCurrentIndex(index);
  grid_->scrollTo(index);
  // Within one row the current index stays the same and currentChanged is not sent, so the repaint
  // has to be asked for here.
  grid_->viewport()->update();
}

// Returning true swallows the event; false passes it on to the grid. Byte cells take hex digits,
// the text column takes characters and its own cursor keys, and whatever the editor does not
// accept goes back to the grid.
bool EepromPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonPress) {
    // A click in the text column puts its cursor on the character clicked.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QModelIndex index = grid_->indexAt(at);
    // Outside the cells indexAt gives an invalid index with column -1, which fails this test.
    if (index.column() == EepromGridModel::kAsciiColumn)
      text_offset_ = EepromTextDelegate::CharacterAt(grid_->visualRect(index), at.x());
    // The grid still handles the press and makes the cell current, with the offset already in
    // place.
    return false;
  }
  if (watched != grid_ || event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl, Alt and Meta combinations stay with shortcuts and the view. Shift is not in the list,
  // since capital letters need it.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  auto& editor = session_.eeprom_editor;
  const int address = CurrentAddress();
  const QString text = key->text();
  if (address >= 0) {
    // Arrow keys carry no text, so they leave here and move the current cell in the grid's usual
    // way.
    if (text.size() != 1) return false;
    // An empty result means the key was not taken as a digit, and the grid gets it.
    const auto next = editor.TypeHexDigit(address, text[0].toLatin1());
    if (!next) return false;
    // The same address means the cell stays current. A move goes through currentChanged, which
    // resets the typing state.
    if (*next != address) ShowAddress(*next);
    return true;
  }
  const int text_address = TextCursorAddress();
  if (text_address < 0) return false;
  switch (key->key()) {
    // Swallowed even at the ends of the memory, or the grid would move the current cell instead.
    // Rows join up: from address 32, Left goes to 31, the last character of the row above.
    case Qt::Key_Left: ShowTextCursor(text_address - 1); return true;
    case Qt::Key_Right: ShowTextCursor(text_address + 1); return true;
    case Qt::Key_Home: ShowTextCursor(text_address - text_offset_); return true;
    // From address 53 with offset 5, Home goes to 48 and End to 48 + 15 = 63.
    case Qt::Key_End: ShowTextCursor(text_address - text_offset_ + EepromImage::kColumns - 1); return true;
    default: break;
  }
  // Lets function keys through, and also characters that need two UTF-16 units, which the single
  // unit passed below could not hold.
  if (text.size() != 1) return false;
  const auto next = editor.TypeCharacter(text_address, text[0].unicode());
  if (!next) return false;
  ShowTextCursor(*next);
  return true;
}

// Gives -1 in the text column as well as with no current cell. Callers that search from the next
// byte add 1 and so start at address 0 in both cases.
int EepromPage::CurrentAddress() const {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid() || current.column() >= EepromImage::kColumns) return -1;
  return current.row() * EepromImage::kColumns + current.column();
}

// Turns to the hex page as well, so that a jump asked for from elsewhere is seen. An address
// outside the memory does nothing, not even the change of tab.
void EepromPage::ShowAddress(int address) {
  if (address < 0 || address >= EepromImage::kSize) return;
  sub_pages_->setCurrentIndex(0);
  const QModelIndex index = model_->index(address / EepromImage::kColumns, address % EepromImage::kColumns);
  grid_->setCurrentIndex(index);
  grid_->scrollTo(index);
}

// Does nothing when the editor has no address to show.
void EepromPage::ShowFocus() {
  if (auto address = session_.eeprom_editor.TakeFocus()) ShowAddress(*address);
}

// The request is put together at the click, from the length chosen at that moment and the image.
void EepromPage::StartTransfer(EepromDirection direction) {
  OperationContext ctx = session_.Context();
  session_.eeprom_transfer.Start(EepromRequestFor(direction, length_, session_.eeprom_image), ctx);
}

// A selection range is a rectangle, so a run of bytes is cut into one piece per row. Address 14
// with length 5 gives 14 to 15 in the first row and 16 to 18 in the second. A run past the end of
// the memory is cut at its last byte; length 0 selects nothing and clears the old selection.
void EepromPage::MarkRange(int address, int length) {
  QItemSelection range;
  const int last = std::min(address + length, EepromImage::kSize) - 1;
  for (int a = address; a <= last;) {
    const int row = a / EepromImage::kColumns;
    const int end = std::min(last, row * EepromImage::kColumns + EepromImage::kColumns - 1);
    range.select(model_->index(row, a % EepromImage::kColumns), model_->index(row, end % EepromImage::kColumns));
    // Continues at the first byte of the next row, or ends the loop once the last piece is done.
    a = end + 1;
  }
  grid_->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

// The order matters: ShowAddress sets the current cell, which replaces the selection, so the match
// is marked after it.
void EepromPage::ShowFindOutcome(const EepromFindOutcome& outcome) {
  auto& dialogs = *session_.host.dialogs;
  if (outcome.address) {
    ShowAddress(*outcome.address);
    MarkRange(*outcome.address, outcome.length);
  }
  // An outcome may carry an address, a message or both; without a message no dialog appears.
  if (outcome.message.empty()) return;
  if (outcome.error) {
    dialogs.ShowError(outcome.message);
  } else {
    dialogs.ShowInformation(outcome.message);
  }
}

// Searches from the byte after the current one and returns whether there was a match, after
// showing the outcome.
bool EepromPage::FindText(const std::string& pattern_text) {
  const EepromFindOutcome outcome = session_.eeprom_editor.FindText(pattern_text, CurrentAddress() + 1);
  ShowFindOutcome(outcome);
  return outcome.address.has_value();
}

// Tools that leave the switch by break end in ShowFocus, which moves to the address the editor
// wants shown. Those that return have placed the cursor themselves or have nothing to show.
void EepromPage::RunTool(Tool t) {
  auto& editor = session_.eeprom_editor;
  auto text = [&](OwnText id) { return Q(std::string(session_.catalogue.Own(id))); };
  switch (t) {
    case kUndo: editor.Undo(); break;
    case kRedo: editor.Redo(); break;
    case kGoTo: {
      bool ok = false;
      // The dots belong to the button's label and are taken off for the dialog's title.
      const QString typed = QInputDialog::getText(this, text(OwnText::GoToAddress).remove("..."),
                                                  text(OwnText::GoToAddressPrompt), QLineEdit::Normal, QString(), &ok);
      if (!ok) return;
      Message error;
      // An empty entry confirmed with OK is passed on too; without an address, the error filled in
      // by the call is shown.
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
      // Blank input is ignored, but the trim is only for this test: spaces around a pattern are
      // searched for as typed.
      if (ok && !typed.trimmed().isEmpty()) FindText(typed.toStdString());
      return;
    }
    case kFindNext:
      // With nothing searched for yet, asks for a pattern as Find does.
      if (editor.find_text().empty()) {
        RunTool(kFind);
      } else {
        // After a match the current cell is its first byte, so starting one further on keeps the
        // same match from being found again.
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
  // Without a summary there is nothing to announce, and a box already open stays.
  if (!summary) return;
  // A new result replaces the one still on screen, so that two summaries do not contradict each
  // other.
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
    // Copied, because the button is clicked after this method has returned and its summary is
    // gone.
    const int address = *summary->first_address;
    connect(jump, &QPushButton::clicked, this, [this, address] { ShowAddress(address); });
  }
  // Not modal, so the grid can be used beside the summary and the transfer's finished signal is
  // not held up by a waiting dialog.
  verify_summary_->setModal(false);
  verify_summary_->show();
}

// Called on each rows_changed, so the hint goes away once the image no longer counts as erased and
// returns if it does again.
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

// Can be repeated at a change of language, since it only replaces texts. It ends by setting the
// hint's visibility and the status again from the session.
void EepromPage::Retranslate() {
  const auto& t = session_.catalogue;
  for (int b = 0; b < kButtonCount; ++b) buttons_[b]->setText(Q(t.Text(kButtonText[b])));
  length_group_->setTitle(Q(t.Text(Key::LengthGroupCaption)));
  for (int i = 0; i < 3; ++i) lengths_[i]->setText(Q(t.Text(kLengthText[i])));
  status_->Retranslate(t, Key::StatusGroupCaption, kStatusText);
  for (int i = 0; i < kToolCount; ++i) {
    tool_actions_[i]->setText(Q(t.Own(kToolText[i])));
    Message hint(kToolHint[i]);
    // The plain hint becomes the first part of a longer one that adds the key in the platform's
    // own spelling. The comparison has no key and keeps its plain hint.
    if (!tool_keys_[i].isEmpty())
      hint = Message(OwnText::HintWithShortcut, {hint, tool_keys_[i].toString(QKeySequence::NativeText).toStdString()});
    tool_actions_[i]->setToolTip(Q(Render(hint, t)));
  }
  for (int b = 0; b < kButtonCount; ++b) buttons_[b]->setToolTip(Q(Render(kButtonHint[b], t)));
  grid_->setToolTip(Q(Render(OwnText::HexTypingHint, t)));
  sub_pages_->setTabText(0, Q(t.Text(Key::HexEditorPage)));
  sub_pages_->setTabText(1, Q(t.Text(Key::InterpretedFieldsPage)));
  fields_page_->Retranslate();
  // The hint contains the receive button's own caption, so it names the button as it is labelled
  // in the current language.
  unread_hint_->setText(Q(Render(Message(OwnText::UnreadEepromHint, {kButtonText[kReceive]}), t)));
  UpdateUnreadHint();
  ShowStatus();
}

}  // namespace tevarro
