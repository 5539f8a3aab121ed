// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slot_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "session/session.h"
#include "tuning/dialog_fields.h"
#include "ui/grid_columns.h"
#include "ui/tuning_table_model.h"

namespace tevarro {

// Gives derived dialogs a modal run at a remembered size and a channel list whose columns follow
// its width. The two int references are both source and destination: ExecAtRememberedSize reads
// them before opening and done() writes them on closing, so the integers must outlive the dialog.
// Texts are set before the minimum is measured, and the minimum before the size is applied,
// because each step depends on the one before.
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
  // Enough rows to see the neighbours on the transponder, not just the first two or three.
  constexpr int kListedRows = 6;
  // Six rows of 18 pixels make 108, to which the heading, both frame edges and a horizontal scroll
  // bar are added, so that none of these takes space from the rows.
  list_->setMinimumHeight(list_->horizontalHeader()->sizeHint().height() + kListedRows * 18 + 2 * list_->frameWidth() +
                          list_->horizontalScrollBar()->sizeHint().height());
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(list_caption_);
  layout->addWidget(list_, 1);
}

void SlotDialog::UpdateMinimumSize() {
  if (layout() == nullptr) return;
  // Activating the layout first makes it take in texts that have just changed. With a fixed
  // minimum of 400 and a layout that needs 430, the result is 430.
  layout()->activate();
  const QSize need = layout()->minimumSize();
  setMinimumSize(std::max(min_width_, need.width()), std::max(min_height_, need.height()));
}

bool SlotDialog::ExecAtRememberedSize() {
  Retranslate();
  UpdateMinimumSize();
  resize(std::max(width_, minimumWidth()), std::max(height_, minimumHeight()));
  return exec() == QDialog::Accepted;
}

// Accepting and rejecting both pass through here, so a cancelled dialog keeps its new size too.
void SlotDialog::done(int result) {
  width_ = width();
  height_ = height();
  QDialog::done(result);
}

void SlotDialog::FitListColumns() {
  // Show and resize events also reach a dialog that never called AddChannelList, where there is no
  // list to fit.
  if (list_ == nullptr) return;
  auto rule = DialogListColumnWidths(list_->width());
  std::vector<int> widths(rule.begin(), rule.end());
  // Where the rule leaves a column narrower than its heading or cells, the content wins.
  WidenColumnsToContent(list_, widths);
  // No column gets less than 10 pixels, so each keeps a visible strip.
  for (int i = 0; i < 11; ++i) list_->setColumnWidth(i, std::max(widths[static_cast<std::size_t>(i)], 10));
}

void SlotDialog::showEvent(QShowEvent* event) {
  Retranslate();
  UpdateMinimumSize();
  QDialog::showEvent(event);
  FitListColumns();
}

void SlotDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitListColumns();
}

}  // namespace tevarro
