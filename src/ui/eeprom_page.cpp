// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/eeprom_page.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "session/session.h"
#include "ui/eeprom_fields_page.h"
#include "ui/eeprom_grid_model.h"
#include "ui/log_view_widget.h"
#include "shell/catalogue_keys.h"

namespace tevarro {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kButtonText[] = {52, 58, 55, 54, 53, 59};  // Recibir, Enviar, Verificar, Borrar, Leer, Guardar
constexpr int kLengthText[] = {246, 247, 248};
constexpr int kStatusText[] = {76, 81, 89, 230, 231};
constexpr EepromLength kLengths[] = {EepromLength::All, EepromLength::Low, EepromLength::SelectedRow};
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
  lengths_[static_cast<int>(session_.eeprom_transfer.length())]->setChecked(true);
  connect(length_buttons, &QButtonGroup::idClicked, this,
          [this](int id) { session_.eeprom_transfer.SetLength(kLengths[id]); });
  left->addWidget(length_group_);

  status_group_ = new QGroupBox(this);
  auto* status_layout = new QFormLayout(status_group_);
  for (int i = 0; i < 5; ++i) {
    status_captions_[i] = new QLabel(status_group_);
    status_values_[i] = new QLabel(status_group_);
    status_values_[i]->setMinimumWidth(70);
    status_layout->addRow(status_captions_[i], status_values_[i]);
  }
  left->addWidget(status_group_);
  left->addStretch();

  // Right: the two sub-pages.
  sub_pages_ = new QTabWidget(this);
  auto* splitter = new QSplitter(Qt::Vertical, sub_pages_);
  grid_ = new QTableView(splitter);
  model_ = new EepromGridModel(session_.eeprom_image, grid_);
  grid_->setModel(model_);
  grid_->setItemDelegate(new EepromCellDelegate(session_.eeprom_image, grid_));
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
  splitter->addWidget(grid_);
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
  connect(buttons_[kReceive], &QPushButton::clicked, this, [&transfer] { transfer.StartRead(); });
  connect(buttons_[kSend], &QPushButton::clicked, this, [&transfer] { transfer.StartWrite(); });
  connect(buttons_[kVerify], &QPushButton::clicked, this, [&transfer] { transfer.StartVerify(); });
  connect(buttons_[kClear], &QPushButton::clicked, this, [this] {
    session_.eeprom_image.ClearEepromGrid();
    session_.eeprom_fields.DecodeEepromFields();
  });
  connect(buttons_[kLoad], &QPushButton::clicked, this, [this] { session_.eeprom_files.LoadWithDialog(); });
  connect(buttons_[kSave], &QPushButton::clicked, this, [this] { session_.eeprom_files.SaveWithDialog(); });

  status_connection_ = transfer.status_changed.Connect([this] { ShowStatus(); });
  editor_connection_ = transfer.show_hex_editor.Connect([this] { sub_pages_->setCurrentIndex(0); });
  rows_connection_ = session_.eeprom_image.rows_changed.Connect([this](int, int) { UpdateUnreadHint(); });
  Retranslate();
  ShowStatus();
}

EepromPage::~EepromPage() {
  session_.eeprom_transfer.status_changed.Disconnect(status_connection_);
  session_.eeprom_transfer.show_hex_editor.Disconnect(editor_connection_);
  session_.eeprom_image.rows_changed.Disconnect(rows_connection_);
}

void EepromPage::UpdateUnreadHint() { unread_hint_->setVisible(session_.eeprom_image.IsErased()); }

void EepromPage::ShowStatus() {
  const EepromStatus& s = session_.eeprom_transfer.status();
  const std::string* values[] = {&s.task, &s.address, &s.errors, &s.speed, &s.time_left};
  for (int i = 0; i < 5; ++i) status_values_[i]->setText(Q(*values[i]));
  // The maximum stays at its last value when a single-row transfer leaves it alone.
  progress_->setMaximum(s.progress_max);
  progress_->setValue(s.progress);
  // A running transfer shows its progress now: the values change inside a receive event.
  status_group_->repaint();
  progress_->repaint();
}

void EepromPage::Retranslate() {
  const auto& t = session_.catalogue;
  for (int b = 0; b < kButtonCount; ++b) buttons_[b]->setText(Q(t.Text(kButtonText[b])));
  length_group_->setTitle(Q(t.Text(msg::kLengthGroupCaption)));
  for (int i = 0; i < 3; ++i) lengths_[i]->setText(Q(t.Text(kLengthText[i])));
  status_group_->setTitle(Q(t.Text(msg::kStatusGroupCaption)));
  for (int i = 0; i < 5; ++i) status_captions_[i]->setText(Q(t.Text(kStatusText[i])));
  sub_pages_->setTabText(0, Q(t.Text(msg::kHexEditorPage)));
  sub_pages_->setTabText(1, Q(t.Text(msg::kInterpretedFieldsPage)));
  fields_page_->Retranslate();
  unread_hint_->setText(Q(FillPlaceholders(t.Own(OwnText::UnreadEepromHint), {t.Text(kButtonText[kReceive])})));
  UpdateUnreadHint();
}

}  // namespace tevarro
