// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slot_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "session/session.h"
#include "tuning/dialog_fields.h"
#include "ui/tuning_table_model.h"

namespace tevarro {

SlotDialog::SlotDialog(int& width, int& height, int min_width, int min_height, QWidget* parent)
    : QDialog(parent), width_(width), height_(height), min_width_(min_width), min_height_(min_height) {
  setModal(true);
  setMinimumSize(min_width, min_height);
}

void SlotDialog::AddChannelList(Session& session, QVBoxLayout* layout) {
  list_caption_ = new QLabel(this);
  list_ = new QTableView(this);
  list_model_ = new ChannelListModel(session.tuning_tables, session.catalogue, this);
  list_->setModel(list_model_);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setDefaultSectionSize(18);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(list_caption_);
  layout->addWidget(list_, 1);
}

bool SlotDialog::ExecAtRememberedSize() {
  resize(std::max(width_, min_width_), std::max(height_, min_height_));
  return exec() == QDialog::Accepted;
}

void SlotDialog::done(int result) {
  width_ = width();
  height_ = height();
  QDialog::done(result);
}

void SlotDialog::FitListColumns() {
  if (list_ == nullptr) return;
  auto widths = DialogListColumnWidths(list_->width());
  for (int i = 0; i < 11; ++i) list_->setColumnWidth(i, std::max(widths[static_cast<std::size_t>(i)], 10));
}

void SlotDialog::showEvent(QShowEvent* event) {
  Retranslate();
  QDialog::showEvent(event);
  FitListColumns();
}

void SlotDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitListColumns();
}

}  // namespace tevarro
