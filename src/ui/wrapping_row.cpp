// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/wrapping_row.h"

#include <QWidget>
#include <algorithm>

namespace tevarro {

// The margins are set to zero because a Qt layout otherwise takes them from the style.
WrappingRow::WrappingRow(QWidget* parent, int spacing) : QLayout(parent) {
  setSpacing(spacing);
  setContentsMargins(0, 0, 0, 0);
}

// The row owns its items. takeAt returns null once the list is empty, and that ends the loop.
WrappingRow::~WrappingRow() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrappingRow::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrappingRow::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

QSize WrappingRow::minimumSize() const {
  // As narrow as the widest item: the rest goes onto further lines.
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// The preferred size is everything on one line: items 50 and 30 wide with spacing 4 give 84 plus
// margins.
QSize WrappingRow::sizeHint() const {
  int width = 0, height = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void WrappingRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

// Measuring and placing share this walk, so heightForWidth and setGeometry break lines at the same
// items.
int WrappingRow::Arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x(), y = area.y(), line_height = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // QRect::right() is the last pixel inside, hence the + 1: in an area 100 wide from 0, an item
    // at 54 fits when 46 wide and wraps when 47. The first item of a line stays even when too
    // wide.
    if (x > area.x() && x + hint.width() > area.right() + 1) {
      x = area.x();
      y += line_height + spacing();
      line_height = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + spacing();
    line_height = std::max(line_height, hint.height());
  }
  const QMargins m = contentsMargins();
  // y already includes the top margin, so the bottom one alone is added.
  return y + line_height - rect.y() + m.bottom();
}

}  // namespace tevarro
