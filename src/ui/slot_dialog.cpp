#include "ui/slot_dialog.h"

#include <QTableView>
#include <algorithm>

#include "tuning/table_dialogs.h"

namespace tevarro {

SlotDialog::SlotDialog(int& width, int& height, int min_width, int min_height, QWidget* parent)
    : QDialog(parent), width_(width), height_(height), min_width_(min_width), min_height_(min_height) {
  setModal(true);
  setMinimumSize(min_width, min_height);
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
