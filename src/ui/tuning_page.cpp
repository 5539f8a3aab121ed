// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tuning_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

#include "session/session.h"
#include "shell/catalogue_keys.h"
#include "shell/own_texts.h"
#include "ui/channel_dialog.h"
#include "ui/transponder_dialog.h"
#include "ui/channel_search_dialog.h"
#include "ui/tuning_table_model.h"

namespace tevarro {

namespace {

// Shows the channel and transponder tables in two grids and turns buttons, keys, drags and menu
// choices into calls on the session's tuning tab. The tab does the edits; afterwards the page
// takes the selection the tab left behind and refreshes what is enabled. Session signals bring
// back state, file and summary changes. Slots count from 1 in the tab and grid rows from 0, so
// Selection and ApplySelection convert between them. The page also remembers which heading the
// channels were last sorted by, and forgets it when an edit may disturb that order.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Indexed by the Button value, like kButtonHints below: the constructor casts the same index to a
// Button for Run, so the three orders must change together.
constexpr Key kButtonCaptions[TuningPage::kButtonCount] = {
    Key::ReadFileCaption, Key::SaveAsCaption, Key::MoveToCaption, Key::LogClearCaption, Key::EditCaption,
    Key::FindCaption, Key::CopyCaption, Key::CutCaption, Key::PasteCaption, Key::AppendFileCaption};
constexpr OwnText kButtonHints[TuningPage::kButtonCount] = {
    OwnText::TableReadHint,  OwnText::TableSaveHint,   OwnText::TableMoveHint, OwnText::TableDeleteHint,
    OwnText::TableEditHint,  OwnText::TableSearchHint, OwnText::TableCopyHint, OwnText::TableCutHint,
    OwnText::TablePasteHint, OwnText::TableAppendHint};
constexpr Key kSummaryCaptions[8] = {
    Key::SatelliteCaption, Key::SummaryFrequencyCaption, Key::SummaryPolarityCaption, Key::SummaryFecCaption,
    Key::SummarySymbolRateCaption, Key::SummaryChannelsCaption, Key::BandCaption,
    Key::TransponderNumberCaption};
constexpr Key kStatusCaptions[4] = {
    Key::ActiveCaption, Key::ParentalLockCaption, Key::FavouriteCaption, Key::UnknownCaption};
// Same order as kStatusCaptions and as the checks in DrawSummary; one index picks the box, its
// caption and its flag.
constexpr std::uint8_t kStatusFlags[4] = {kStatusActive, kStatusParental, kStatusFavourite, kStatusUnknown};
// One width for each of the model's eleven columns. Column 0 is hidden in the grids, so the first
// width is not seen.
constexpr int kChannelWidths[11] = {22, 94, 34, 34, 34, 34, 34, 34, 34, 25, 34};
constexpr int kTransponderWidths[11] = {22, 50, 44, 44, 44, 44, 44, 44, 40, 44, 44};

// The character code a key stands for on the grids (Ctrl+C is 3, Backspace 8...): the table
// editing rules in the core are written against these codes, so every host feeds them the same.
int KeyCharacter(const QKeyEvent* e) {
  // The control codes are the letters' places in the alphabet: C is 3, V 22, X 24, Y 25 and Z 26.
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (ctrl && e->key() == Qt::Key_C) return 3;
  if (ctrl && e->key() == Qt::Key_V) return 22;
  if (ctrl && e->key() == Qt::Key_X) return 24;
  // Ctrl+Shift+Z counts as Ctrl+Y and must be tested before the plain Ctrl+Z below, which does not
  // look at Shift and would take it as 26.
  if (ctrl && (e->key() == Qt::Key_Y || (e->key() == Qt::Key_Z && (e->modifiers() & Qt::ShiftModifier)))) return 25;
  if (ctrl && e->key() == Qt::Key_Z) return 26;
  if (e->key() == Qt::Key_Backspace) return 8;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return 13;
  // Digits 1 to 6 return their character code, so the 1 key gives 49 and not 1. The 0 below means
  // that the key has no code here and stays with the grid.
  if (!ctrl && e->text().size() == 1 && e->text()[0] >= '1' && e->text()[0] <= '6') return e->text()[0].toLatin1();
  return 0;
}

}  // namespace

TuningPage::TuningPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("TuningPage");
  auto& tables = session_.tuning_tables;

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  for (int b = 0; b < kButtonCount; ++b) {
    buttons_[b] = new QPushButton(this);
    // b is captured by value, so each button keeps its own number after the loop has moved on.
    connect(buttons_[b], &QPushButton::clicked, this, [this, b] { Run(static_cast<Button>(b)); });
    if (b == kMove) {
      auto* row = new QHBoxLayout;
      destination_ = new QLineEdit("1", this);
      destination_->setFixedWidth(40);
      row->addWidget(buttons_[b], 1);
      row->addWidget(destination_);
      left->addLayout(row);
    } else {
      left->addWidget(buttons_[b]);
    }
  }

  summary_box_ = new QGroupBox(this);
  auto* summary = new QGridLayout(summary_box_);
  for (int i = 0; i < 8; ++i) {
    summary_captions_[i] = new QLabel(summary_box_);
    summary_values_[i] = new QLabel(summary_box_);
    summary->addWidget(summary_captions_[i], i, 0);
    summary->addWidget(summary_values_[i], i, 1);
  }
  left->addWidget(summary_box_);

  // The status box sits under the grid, beside " Secciones Activas ": the page then fits the
  // window without a scroll bar of its own beside the grid's.
  status_box_ = new QGroupBox(this);
  auto* status = new QGridLayout(status_box_);
  for (int i = 0; i < 4; ++i) {
    status_checks_[i] = new QCheckBox(status_box_);
    status->addWidget(status_checks_[i], i / 2, i % 2);
    // clicked, not toggled: showing a channel's flags must not set them.
    connect(status_checks_[i], &QCheckBox::clicked, this, [this, i](bool on) {
      // The click covers the whole selection: with slots 5 to 7 selected, the range 5 to 7 is
      // passed. With nothing selected it is a single slot.
      auto [first, last] = Selection(TableKind::Channels);
      session_.tuning_tab.SetStatusFlag(kStatusFlags[i], on, first, last);
    });
  }
  encryption_caption_ = new QLabel(status_box_);
  encryption_ = new QComboBox(status_box_);
  status->addWidget(encryption_caption_, 2, 0);
  status->addWidget(encryption_, 2, 1);
  // activated fires only when the user picks an entry, so DrawSummary and Retranslate can set the
  // index without writing a code into the channels.
  connect(encryption_, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(kEncryptionChoices.size())) return;
    auto [first, last] = Selection(TableKind::Channels);
    session_.tuning_tab.SetEncryption(kEncryptionChoices[static_cast<std::size_t>(index)].code, first, last);
  });
  left->addStretch();
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  pages_ = new QTabWidget(this);
  pages_->setTabPosition(QTabWidget::East);
  // Index 0 stands for channels and 1 for transponders in the grids, the models and the tabs
  // alike; ShownKind and Selection rely on it.
  for (int p = 0; p < 2; ++p) {
    const TableKind kind = p == 0 ? TableKind::Channels : TableKind::Transponders;
    auto* grid = new QTableView(pages_);
    grids_[p] = grid;
    models_[p] = new TuningTableModel(tables, kind, session_.catalogue, this);
    grid->setModel(models_[p]);
    grid->setObjectName(p == 0 ? "ChannelGrid" : "TransponderGrid");
    // The slot numbers stand in the grid's row heading rather than in its first column, so that
    // they stay in view while the grid is scrolled sideways to SAT at a narrow window.
    grid->setColumnHidden(0, true);
    // By pixels: by whole columns, a last column cut by a few pixels could not be scrolled to.
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only an unbroken block of rows can be selected, which is what lets a first and last slot
    // describe the whole selection.
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setDragEnabled(true);
    grid->setAcceptDrops(true);
    grid->setDragDropMode(QAbstractItemView::DragDrop);
    grid->setDefaultDropAction(Qt::MoveAction);
    grid->setDragDropOverwriteMode(false);
    grid->setDropIndicatorShown(true);
    grid->setWordWrap(false);
    const int* widths = p == 0 ? kChannelWidths : kTransponderWidths;
    for (int c = 0; c < 11; ++c) grid->setColumnWidth(c, widths[c]);
    grid->installEventFilter(this);
    pages_->addTab(grid, QString());
    connect(grid, &QTableView::doubleClicked, this, [this, kind] { EditSelected(kind); });
    // A drop of rows comes here as slots to move, and the tab carries it out. The sort mark goes
    // afterwards, since rows moved by hand no longer follow the sorted column.
    models_[p]->on_drag = [this, kind](int from, int to) {
      session_.tuning_tab.Drag(kind, from, to);
      AfterEdit();
      ForgetSortOrder();
    };
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, kind, grid](const QPoint& at) { ShowGridMenu(kind, grid->viewport()->mapToGlobal(at)); });
  }
  // A click on the NOMBRE, TRSP or SID heading reorders the channel list by that column; a
  // second click on the same heading, the other way. The heading shows which.
  QHeaderView* channel_header = grids_[0]->horizontalHeader();
  channel_header->setSectionsClickable(true);
  channel_header->setSortIndicatorShown(true);
  // Section -1 shows no arrow: nothing has been sorted yet.
  channel_header->setSortIndicator(-1, Qt::AscendingOrder);
  connect(channel_header, &QHeaderView::sectionClicked, this, [this](int section) {
    std::optional<ChannelSortKey> key;
    // The 1 added to the field number skips column 0, the slot number, which still counts as a
    // section although it is hidden.
    if (section == 1 + kName) key = ChannelSortKey::Name;
    else if (section == 1 + kChannelTrsp) key = ChannelSortKey::Transponder;
    else if (section == 1 + kSid) key = ChannelSortKey::Sid;
    if (!key || !session_.tuning_tables.image.TableImageLoaded) {
      ShowSortIndicator();  // the heading takes back what the click changed
      return;
    }
    // Only a repeat on the same column while it is ascending turns the order round. Three clicks
    // on one heading give ascending, descending, ascending; a click on another heading starts at
    // ascending.
    const bool again = sorted_by_ && *sorted_by_ == *key && sort_direction_ == SortDirection::Ascending;
    SortChannels(*key, again ? SortDirection::Descending : SortDirection::Ascending);
  });
  // Connected after setModel, which gives the view a new selection model. The second argument
  // tells whether rows are really selected, because Selection returns a slot even when none are.
  connect(grids_[0]->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    session_.tuning_tab.SelectChannels(Selection(TableKind::Channels).first,
                                       !grids_[0]->selectionModel()->selectedRows().isEmpty());
  });
  connect(pages_, &QTabWidget::currentChanged, this, [this] { UpdateStates(); });
  right->addWidget(pages_, 1);

  sections_box_ = new QGroupBox(this);
  auto* sections = new QGridLayout(sections_box_);
  for (int i = 0; i < 2; ++i) {
    position_captions_[i] = new QLabel(sections_box_);
    position_values_[i] = new QLabel(sections_box_);
    sections->addWidget(position_captions_[i], i, 0);
    sections->addWidget(position_values_[i], i, 1);
  }
  sections->setColumnStretch(1, 1);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(status_box_);
  boxes->addWidget(sections_box_, 1);
  right->addLayout(boxes);
  layout->addLayout(right, 1);

  // destination_shown_ is the last accepted text. The rule compares it with the new one, and the
  // field is rewritten only if they differ. textEdited does not fire for setText, so this does not
  // loop.
  connect(destination_, &QLineEdit::textEdited, this, [this](const QString& text) {
    std::string kept = session_.tuning_tab.EditDestination(destination_shown_, text.toStdString());
    if (Q(kept) != text) destination_->setText(Q(kept));
    destination_shown_ = kept;
  });
  connect(destination_, &QLineEdit::editingFinished, this, [this] {
    // Leaving the field checks the text against the table on show, so the same number may be
    // treated differently on the two pages.
    destination_shown_ = session_.tuning_tab.LeaveDestination(destination_->text().toStdString(), ShownKind());
    destination_->setText(Q(destination_shown_));
  });

  // The dialogs have to exist before the Retranslate call below, which passes the language on to
  // each of them.
  form2_ = new TForm2(session_, this);
  form3_ = new TForm3(session_, this);
  form5_ = new TForm5(session_.catalogue, this);
  form5_->on_search = [this](const std::string& text) {
    // The search window stays open over either page; what it finds is shown on the channel page.
    if (session_.tuning_tab.Search(text) > 0) pages_->setCurrentIndex(0);
    ApplySelection();
  };
  // These callbacks hold this page's address while the signals live in the session, so each
  // connection is kept for the destructor to undo.
  state_connection_ = tables.state_changed.Connect([this] { UpdateStates(); });
  files_connection_ = session_.tuning_tab.files_changed.Connect([this] { AfterFiles(); });
  summary_connection_ = session_.tuning_tab.summary_changed.Connect([this] { DrawSummary(); });
  resize_connection_ = tables.slots_resized.Connect([this](TableKind kind) {
    // A new number of channels resets the destination field.
    if (kind == TableKind::Channels) destination_->setText(Q(destination_shown_ = "1"));
  });
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateStates(); });

  // Retranslate goes before DrawSummary because it fills the encryption list; an index set on an
  // empty list would be lost.
  Retranslate();
  UpdateStates();
  DrawSummary();
}

// The session outlives the page, and without these calls its next signal would run a callback on a
// destroyed object. The Qt connections need no such care: Qt drops them along with the page.
TuningPage::~TuningPage() {
  auto& tables = session_.tuning_tables;
  tables.state_changed.Disconnect(state_connection_);
  tables.slots_resized.Disconnect(resize_connection_);
  session_.tuning_tab.files_changed.Disconnect(files_connection_);
  session_.tuning_tab.summary_changed.Disconnect(summary_connection_);
}

void TuningPage::Retranslate() {
  const auto& c = session_.catalogue;
  for (int b = 0; b < kButtonCount; ++b) {
    buttons_[b]->setText(Q(c.Text(kButtonCaptions[b])));
    buttons_[b]->setToolTip(Q(std::string(c.Own(kButtonHints[b]))));
  }
  destination_->setToolTip(Q(std::string(c.Own(OwnText::TableMoveHint))));
  grids_[0]->horizontalHeader()->setToolTip(Q(std::string(c.Own(OwnText::ChannelSortHint))));
  pages_->setTabText(0, Q(c.Text(Key::ChannelTablePage)));
  pages_->setTabText(1, Q(c.Text(Key::TransponderTablePage)));
  summary_box_->setTitle(Q(c.Text(Key::TransponderGroupCaption)));
  for (int i = 0; i < 8; ++i) summary_captions_[i]->setText(Q(c.Text(kSummaryCaptions[i])));
  status_box_->setTitle(Q(c.Text(Key::StatusCaption)));
  for (int i = 0; i < 4; ++i) status_checks_[i]->setText(Q(c.Text(kStatusCaptions[i])));
  encryption_caption_->setText(Q(c.Text(Key::EncryptionCaption)));
  // clear() drops the index, so the choice is saved and put back by position. On the first call it
  // is -1 and becomes 0.
  const int chosen = encryption_->currentIndex();
  encryption_->clear();
  for (const auto& e : kEncryptionChoices)
    encryption_->addItem(e.catalogue_key ? Q(c.Text(*e.catalogue_key)) : Q(std::string(e.name)));
  encryption_->setCurrentIndex(chosen < 0 ? 0 : chosen);
  sections_box_->setTitle(Q(c.Text(Key::ActiveSectionsCaption)));
  position_captions_[0]->setText(Q(c.Text(Key::TcsPositionCaption)));
  position_captions_[1]->setText(Q(c.Text(Key::TptPositionCaption)));
  for (auto* m : models_) m->Retranslate();
  form2_->Retranslate();
  form3_->Retranslate();
  form5_->Retranslate();
}

TableKind TuningPage::ShownKind() const {
  return pages_->currentIndex() == 1 ? TableKind::Transponders : TableKind::Channels;
}

// Returns the first and last selected slot, counted from 1: grid rows 4 to 6 give 5 and 7. With no
// selection it falls back to the current row, or to slot 1 if there is none, so callers always get
// a range and cannot tell from it whether anything is selected.
std::pair<int, int> TuningPage::Selection(TableKind kind) const {
  const QTableView* grid = grids_[kind == TableKind::Channels ? 0 : 1];
  const auto rows = grid->selectionModel()->selectedRows();
  if (rows.isEmpty()) {
    int current = grid->currentIndex().isValid() ? grid->currentIndex().row() + 1 : 1;
    return {current, current};
  }
  int first = rows.first().row(), last = first;
  // Qt promises no order for selectedRows, so both ends are searched for instead of taking the
  // first and last entries.
  for (const auto& r : rows) {
    first = std::min(first, r.row());
    last = std::max(last, r.row());
  }
  return {first + 1, last + 1};
}

// Asks the tab what is allowed for the table on show and applies it to the controls. It runs after
// edits and page changes, on the tables' signal, and when the clipboard changes.
void TuningPage::UpdateStates() {
  const auto& tables = session_.tuning_tables;
  const auto s = session_.tuning_tab.States(ShownKind());
  pages_->setTabEnabled(1, s.transponder_page);
  if (s.force_channel_page && pages_->currentIndex() != 0) pages_->setCurrentIndex(0);
  buttons_[kRead]->setEnabled(s.read_file);
  buttons_[kSave]->setEnabled(s.save);
  buttons_[kMove]->setEnabled(s.move);
  destination_->setEnabled(s.move);
  buttons_[kDelete]->setEnabled(s.erase);
  buttons_[kEdit]->setEnabled(s.edit);
  buttons_[kSearch]->setEnabled(s.search);
  buttons_[kCopy]->setEnabled(s.copy);
  buttons_[kCut]->setEnabled(s.cut);
  buttons_[kPaste]->setEnabled(s.paste);
  buttons_[kAppend]->setEnabled(s.append);
  status_box_->setEnabled(s.status_box);
  position_values_[0]->setText(Q(tables.channel_position_text));
  position_values_[1]->setText(Q(tables.transponder_position_text));
}

void TuningPage::AfterFiles() {
  // Rows loaded from a file need not follow the last sort, so its mark is removed.
  ForgetSortOrder();
  UpdateStates();
  if (session_.tuning_tables.image.RamTableMode) pages_->setCurrentIndex(0);
}

void TuningPage::DrawSummary() {
  const ChannelSummary& summary = session_.tuning_tab.summary();
  const TransponderSummary& s = summary.transponder;
  // Same order as kSummaryCaptions. The pointers lead into the summary held by the tab, so no text
  // is copied before the labels take it.
  const std::string* values[8] = {&s.satellite, &s.frequency, &s.polarity, &s.fec,
                                  &s.symbol_rate, &s.channels, &s.band, &s.number};
  for (int i = 0; i < 8; ++i) summary_values_[i]->setText(Q(*values[i]));
  // Without a status only the summary labels change; the boxes and the encryption list keep what
  // they last showed.
  if (!summary.status) return;
  // Shown, not set: the boxes react to clicks only, so drawing them changes no flag.
  const bool checks[4] = {summary.status->active, summary.status->parental, summary.status->favourite,
                          summary.status->unknown};
  for (int i = 0; i < 4; ++i) status_checks_[i]->setChecked(checks[i]);
  encryption_->setCurrentIndex(summary.status->encryption_choice);
}

// Does nothing until a table image is loaded, and opens no transponder dialog in RamTableMode. A
// double-click, the Edit button and an OpenDialog answer from a key all come here, so these checks
// cover the three ways in.
void TuningPage::EditSelected(TableKind kind) {
  const auto& image = session_.tuning_tables.image;
  if (!image.TableImageLoaded) return;
  if (kind == TableKind::Channels) {
    const int slot = Selection(TableKind::Channels).first;
    // The dialog runs inside RecordEdit, so the whole visit is handed over as one edit. The lambda
    // captures slot by reference and therefore has to be run before this function returns.
    session_.tuning_tab.RecordEdit([&] { form2_->Edit(slot); });
  } else if (!image.RamTableMode) {
    // The channel comes from the other grid's selection: the transponder dialog needs to know
    // which channel is selected on the channel page.
    const int channel = Selection(TableKind::Channels).first;
    session_.tuning_tab.RecordEdit([&] { form3_->Edit(Selection(TableKind::Transponders).first, channel); });
  }
}

void TuningPage::Run(Button b) {
  auto& tab = session_.tuning_tab;
  auto& tables = session_.tuning_tables;
  const TableKind kind = ShownKind();
  // The range is read before the command runs, since the command may change the rows and with them
  // the selection.
  const auto [first, last] = Selection(kind);
  switch (b) {
    case kRead: tab.ReadFileCommand(); break;
    case kAppend: tab.AppendFileCommand(); ForgetSortOrder(); break;
    case kSave: tab.SaveCommand(kind); break;
    case kMove:
      // The accepted destination is used, not the field's raw text, and is then written back so
      // that the field and destination_shown_ agree.
      tab.Move(kind, first, last, destination_shown_);
      destination_->setText(Q(destination_shown_));
      ForgetSortOrder();
      break;
    case kDelete: tab.Delete(kind, first, last); ForgetSortOrder(); break;
    // Edit and Search return early and skip the refresh below. The search window does not block:
    // its results arrive later through on_search, which applies the selection itself.
    case kEdit: EditSelected(kind); return;
    case kSearch:
      form5_->show();
      form5_->raise();
      form5_->activateWindow();
      return;
    // Copy and Save leave the rows where they are, so unlike Cut, Paste and Delete they keep the
    // sort mark.
    case kCopy: tables.CopyRows(kind, first, last); break;
    case kCut: tab.Cut(kind, first, last); ForgetSortOrder(); break;
    case kPaste: tab.Paste(kind, first); ForgetSortOrder(); break;
    case kButtonCount: return;
  }
  ApplySelection();
  UpdateStates();
}

void TuningPage::ApplySelection() {
  // The tab leaves a selection only when it has one to show; with none, the grid stays as the user
  // left it.
  auto range = session_.tuning_tab.TakeSelection();
  if (!range) return;
  const int p = range->kind == TableKind::Channels ? 0 : 1;
  auto* grid = grids_[p];
  // Slots become rows by taking 1 off: slots 5 to 7 are rows 4 to 6. If either end lies outside
  // the table its index is invalid, and nothing is selected.
  const QModelIndex top = models_[p]->index(range->first - 1, 0);
  const QModelIndex bottom = models_[p]->index(range->last - 1, 0);
  if (!top.isValid() || !bottom.isValid()) return;
  // The current row moves first, with NoUpdate, so that the move does not touch the selection; the
  // next call then replaces the selection in one step. Column 0 is enough, because the Rows flag
  // widens it to whole rows.
  grid->selectionModel()->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
  grid->selectionModel()->select(QItemSelection(top, bottom),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  grid->scrollTo(top);
}

void TuningPage::AfterEdit() {
  ApplySelection();
  UpdateStates();
}

void TuningPage::SortChannels(ChannelSortKey key, SortDirection direction) {
  session_.tuning_tab.SortChannels(key, direction);
  AfterEdit();
  // Recorded after the sort and the refresh, so that a ForgetSortOrder triggered by a signal in
  // between cannot wipe the new order.
  sorted_by_ = key;
  sort_direction_ = direction;
  ShowSortIndicator();
}

void TuningPage::ForgetSortOrder() {
  // The direction keeps its old value, which does no harm: the heading's click handler looks at it
  // only when a column is remembered.
  sorted_by_.reset();
  ShowSortIndicator();
}

// Sets the arrow from the remembered order alone, with section -1 for none. That is how a click on
// a heading that cannot sort gets undone, as the header has by then moved the arrow itself.
void TuningPage::ShowSortIndicator() {
  QHeaderView* header = grids_[0]->horizontalHeader();
  int section = -1;
  if (sorted_by_) {
    switch (*sorted_by_) {
      case ChannelSortKey::Name: section = 1 + kName; break;
      case ChannelSortKey::Sid: section = 1 + kSid; break;
      case ChannelSortKey::Transponder: section = 1 + kChannelTrsp; break;
    }
  }
  header->setSortIndicator(section, sort_direction_ == SortDirection::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TuningPage::ShowGridMenu(TableKind kind, const QPoint& global) {
  auto& tab = session_.tuning_tab;
  auto text = [&](OwnText t) { return Q(std::string(session_.catalogue.Own(t))); };
  const bool loaded = session_.tuning_tables.image.TableImageLoaded;
  QMenu menu(this);
  QAction* undo = menu.addAction(text(OwnText::Undo));
  // The shortcut belongs to an action that lives only as long as this menu; at other times the
  // keys reach the tab through eventFilter.
  undo->setShortcut(QKeySequence::Undo);
  undo->setEnabled(tab.history().CanUndo());
  QAction* redo = menu.addAction(text(OwnText::Redo));
  redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  redo->setEnabled(tab.history().CanRedo());
  // These stay null on the transponder grid. The comparisons below still work there, since chosen
  // is known not to be null by then and cannot match them.
  QAction* by_name = nullptr;
  QAction* by_sid = nullptr;
  QAction* by_transponder = nullptr;
  if (kind == TableKind::Channels) {
    menu.addSeparator();
    by_name = menu.addAction(text(OwnText::SortByName));
    by_sid = menu.addAction(text(OwnText::SortBySid));
    by_transponder = menu.addAction(text(OwnText::SortByTransponder));
    for (auto* a : {by_name, by_sid, by_transponder}) a->setEnabled(loaded);
  }
  menu.addSeparator();
  QAction* import = menu.addAction(text(OwnText::ImportCsv));
  import->setEnabled(loaded);
  // exec() waits for a choice and returns null if the menu is dismissed, in which case nothing is
  // refreshed.
  QAction* chosen = menu.exec(global);
  if (!chosen) return;
  // The sort choices return at once, because the ForgetSortOrder at the end would erase the mark
  // that SortChannels has just set. A sort from the menu is always ascending, even when repeated.
  if (chosen == by_name) return SortChannels(ChannelSortKey::Name, SortDirection::Ascending);
  if (chosen == by_sid) return SortChannels(ChannelSortKey::Sid, SortDirection::Ascending);
  if (chosen == by_transponder) return SortChannels(ChannelSortKey::Transponder, SortDirection::Ascending);
  if (chosen == undo) tab.Undo();
  else if (chosen == redo) tab.Redo();
  else if (chosen == import) tab.ImportCsvCommand(kind);
  AfterEdit();
  ForgetSortOrder();
}

bool TuningPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (watched != grids_[0] && watched != grids_[1]))
    return QWidget::eventFilter(watched, event);
  const int character = KeyCharacter(static_cast<QKeyEvent*>(event));
  // False leaves the key to the grid, so arrows and paging work as usual; true, at the end, means
  // that the tab has dealt with it.
  if (character == 0) return false;
  const TableKind kind = watched == grids_[0] ? TableKind::Channels : TableKind::Transponders;
  const auto [first, last] = Selection(kind);
  auto& tab = session_.tuning_tab;
  const KeyResult result = kind == TableKind::Channels ? tab.ChannelKey(character, first, last)
                                                       : tab.TransponderKey(character, first, last);
  // A key with a code may still mean nothing to the tab in its present state; it then goes to the
  // grid as well.
  if (result == KeyResult::Ignored) return false;
  if (result == KeyResult::OpenDialog) EditSelected(kind);
  // Backspace, Ctrl+V, Ctrl+X, redo and undo are treated as able to disturb the order. Copy, Enter
  // and the digits keep the sort mark.
  if (character == 8 || character == 22 || character == 24 || character == 25 || character == 26) ForgetSortOrder();
  ApplySelection();
  UpdateStates();
  return true;
}

void TuningPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Brings the controls up to date each time the page comes into view, whatever happened while it
  // was hidden.
  UpdateStates();
}

}  // namespace tevarro
