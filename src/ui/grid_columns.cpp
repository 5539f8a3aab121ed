// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <span>

#include "shell/window_layout.h"

namespace tevarro {

namespace {

void Apply(QTableView* grid, std::span<const int> widths) {
  // The row-heading column is either the grid's vertical header or, where the grid shows its row
  // numbers as a model column, the first section.
  QHeaderView* header = grid->horizontalHeader();
  int first_section = 0;
  std::size_t first_width = 0;
  if (!grid->verticalHeader()->isHidden()) {
    grid->verticalHeader()->setFixedWidth(std::max(widths[0], 1));
    first_width = 1;
  }
  for (std::size_t i = first_width; i < widths.size(); ++i, ++first_section) {
    if (first_section >= header->count()) break;
    header->resizeSection(first_section, std::max(widths[i], 1));
  }
}

class ColumnFitter : public QObject {
 public:
  ColumnFitter(QTableView* grid, GridKind kind) : QObject(grid), grid_(grid), kind_(kind) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == grid_ && event->type() == QEvent::Resize) FitGridColumns(grid_, kind_);
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableView* grid_;
  GridKind kind_;
};

}  // namespace

void FitGridColumns(QTableView* grid, GridKind kind) {
  int w = grid->width();
  switch (kind) {
    case GridKind::Hex: {
      auto c = HexGridColumnWidths(w);
      Apply(grid, c);
      break;
    }
    case GridKind::Channels: {
      auto c = ChannelGridColumnWidths(w);
      Apply(grid, c);
      break;
    }
    case GridKind::Transponders: {
      auto c = TransponderGridColumnWidths(w);
      Apply(grid, c);
      break;
    }
  }
}

void FitGridColumnsOnResize(QTableView* grid, GridKind kind) {
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setStretchLastSection(false);
  grid->installEventFilter(new ColumnFitter(grid, kind));
  FitGridColumns(grid, kind);
}

}  // namespace tevarro
