// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid_columns.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <span>

#include "shell/window_layout.h"

namespace tevarro {

namespace {

constexpr char kFitterName[] = "tevarro-column-fitter";

// What each model column needs: its heading and its widest cell, with the margins the style draws.
// Only the filled rows cost a measurement: a cell with the same text as the one above it is as wide
// as that one, so the run of blank slots after a table (hundreds of identical rows) is measured at
// its first row and then only compared.
std::vector<int> ContentWidths(const QTableView* grid) {
  const QAbstractItemModel* model = grid->model();
  std::vector<int> widths;
  if (model == nullptr) return widths;
  const int columns = model->columnCount();
  const int rows = model->rowCount();
  widths.assign(static_cast<std::size_t>(columns), 0);
  const QFontMetrics cell = grid->fontMetrics();
  const QFontMetrics heading = grid->horizontalHeader()->fontMetrics();
  const int cell_margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 2;
  const int heading_margin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid) + 4;
  for (int c = 0; c < columns; ++c) {
    int w = heading.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + heading_margin;
    QString above;
    bool above_valid = false;
    for (int r = 0; r < rows; ++r) {
      const QVariant data = model->data(model->index(r, c));
      if (!data.isValid()) {
        above_valid = false;
        continue;
      }
      QString text = data.toString();
      if (above_valid && text == above) continue;
      w = std::max(w, cell.horizontalAdvance(text) + cell_margin);
      above = std::move(text);
      above_valid = true;
    }
    widths[static_cast<std::size_t>(c)] = w;
  }
  return widths;
}

// Remembers a grid's content widths between size changes; they change only with the contents.
class ColumnFitter : public QObject {
 public:
  ColumnFitter(QTableView* grid, GridKind kind) : QObject(grid), grid_(grid), kind_(kind) {
    setObjectName(kFitterName);
    QAbstractItemModel* model = grid->model();
    if (model == nullptr) return;
    // A paste or a load changes many rows at once: measure once, when the changes are done.
    refit_.setSingleShot(true);
    refit_.setInterval(0);
    connect(&refit_, &QTimer::timeout, this, [this] { FitGridColumns(grid_, kind_); });
    auto changed = [this] {
      content_.clear();
      refit_.start();
    };
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::headerDataChanged, this, changed);
  }

  const std::vector<int>& Content() {
    if (content_.empty()) content_ = ContentWidths(grid_);
    return content_;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == grid_ && event->type() == QEvent::Resize) FitGridColumns(grid_, kind_);
    if (watched == grid_ && event->type() == QEvent::FontChange) content_.clear();
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableView* grid_;
  GridKind kind_;
  std::vector<int> content_;
  QTimer refit_{this};
};

void Apply(QTableView* grid, std::span<const int> rule) {
  // The row-heading column is either the grid's vertical header or, where the grid shows its row
  // numbers as a model column, the first section.
  QHeaderView* header = grid->horizontalHeader();
  std::size_t first = 0;
  int row_heading_excess = 0;
  if (!grid->verticalHeader()->isHidden()) {
    const int row_heading = std::max(rule[0], grid->verticalHeader()->sizeHint().width());
    grid->verticalHeader()->setFixedWidth(row_heading);
    row_heading_excess = row_heading - rule[0];
    // A model that has the row numbers as its first column too, hidden: the rule's columns are
    // the model's.
    first = grid->isColumnHidden(0) ? 0 : 1;
  }
  std::vector<int> widths(rule.begin() + static_cast<std::ptrdiff_t>(first), rule.end());
  // The last column takes the rest of the width by the rule: what the row heading needs beyond
  // its share comes out of it.
  if (first == 0 && !widths.empty()) widths.back() -= row_heading_excess;
  auto* fitter = static_cast<ColumnFitter*>(grid->findChild<QObject*>(kFitterName, Qt::FindDirectChildrenOnly));
  const std::vector<int> content = fitter != nullptr ? fitter->Content() : ContentWidths(grid);
  for (std::size_t i = 0; i < widths.size() && i < content.size(); ++i) widths[i] = std::max(widths[i], content[i]);
  for (int c = 0; c < header->count() && c < static_cast<int>(widths.size()); ++c)
    if (!grid->isColumnHidden(c)) header->resizeSection(c, std::max(widths[static_cast<std::size_t>(c)], 1));
}

}  // namespace

void WidenColumnsToContent(const QTableView* grid, std::vector<int>& widths) {
  const std::vector<int> content = ContentWidths(grid);
  for (std::size_t i = 0; i < widths.size() && i < content.size(); ++i) widths[i] = std::max(widths[i], content[i]);
}

void FitGridColumns(QTableView* grid, GridKind kind) {
  int w = grid->width();
  switch (kind) {
    case GridKind::Hex: {
      // A text column after the 16 cells keeps the room its 16 characters need; the cells share
      // the rest by the usual rule, as far as their contents let them. What still does not fit
      // (a narrow window, a wide font) is reached by the grid's horizontal scroll bar.
      const bool text_column = grid->horizontalHeader()->count() > 16;
      const QFontMetrics fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      const int text_width = text_column ? fixed.horizontalAdvance(QString(16, QChar('M'))) + 12 : 0;
      const auto rule = HexGridColumnWidths(w - text_width);
      Apply(grid, rule);
      if (!text_column) break;
      const int row_header = std::max(rule[0], grid->verticalHeader()->sizeHint().width());
      const int scroll_bar = grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                                 ? 0
                                 : grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
      const int available = w - 2 * grid->frameWidth() - row_header - scroll_bar;
      QHeaderView* header = grid->horizontalHeader();
      int cell = 0;
      for (int c = 0; c < 16; ++c) cell = std::max(cell, header->sectionSize(c));
      // The rule gives the last cell the rest of the width; here the text column takes it.
      cell = std::min(cell, std::max(rule[1], 1));
      auto* fitter = static_cast<ColumnFitter*>(grid->findChild<QObject*>(kFitterName, Qt::FindDirectChildrenOnly));
      const std::vector<int> content = fitter != nullptr ? fitter->Content() : ContentWidths(grid);
      for (int c = 0; c < 16 && c < static_cast<int>(content.size()); ++c) cell = std::max(cell, content[static_cast<std::size_t>(c)]);
      for (int c = 0; c < 16; ++c) header->resizeSection(c, cell);
      header->resizeSection(16, std::max(text_width, available - 16 * cell));
      break;
    }
    case GridKind::Channels: Apply(grid, ChannelGridColumnWidths(w)); break;
    case GridKind::Transponders: Apply(grid, TransponderGridColumnWidths(w)); break;
  }
}

void FitGridColumnsOnResize(QTableView* grid, GridKind kind) {
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setStretchLastSection(false);
  grid->installEventFilter(new ColumnFitter(grid, kind));
  FitGridColumns(grid, kind);
}

}  // namespace tevarro
