// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A row of widgets that continues on a further line when the page is too narrow for it, so that
// no tool hides behind an overflow arrow at the smallest window or in a wordier language.
#include <QLayout>
#include <QList>

namespace tevarro {

class WrappingRow : public QLayout {
 public:
  explicit WrappingRow(QWidget* parent = nullptr, int spacing = 4);
  ~WrappingRow() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items in rect (when apply) and returns the height they take.
  int Arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
};

}  // namespace tevarro
