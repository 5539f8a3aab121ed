// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex editor's grid: a table model over the core's EepromImage (not a copy of it), and the
// delegate that runs each cell edit through the image's editing rules.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <functional>

namespace tevarro {

class EepromEditor;
class EepromImage;

class EepromGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The 16 cells of a row, then its bytes as text (typed over through the page, not edited in
  // place).
  static constexpr int kAsciiColumn = 16;

  EepromGridModel(EepromImage& image, EepromEditor& editor, QObject* parent = nullptr);
  ~EepromGridModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Headers: the column's hex digit "0".."F", the row's first address "000".."7F0".
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Commits an edit through the editor (one step of its history): the image decides what the
  // cell keeps.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  EepromImage& image() const { return image_; }

 private:
  EepromImage& image_;
  EepromEditor& editor_;
  int connection_ = 0;
  int marks_connection_ = 0;
};

class EepromCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  EepromCellDelegate(EepromImage& image, QObject* parent = nullptr);

  // Begin edit: the image remembers the cell's value.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;

 private:
  EepromImage& image_;
};

// The text column: the row's 16 characters in a fixed font, the one under the text cursor drawn
// as the current cell and the bytes selected among the cells marked, so that a find shows where
// its match is in both.
class EepromTextDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit EepromTextDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  // The address the text cursor is on (-1: none), and whether a byte is selected.
  std::function<int()> cursor;
  std::function<bool(int)> marked;

  // The character (0..15) at x in a cell of the column drawn in cell.
  static int CharacterAt(const QRect& cell, int x);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tevarro
