// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex editor's grid: a table model over the core's EepromImage (not a copy of it), and the
// delegate that runs each cell edit through the image's editing rules.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace tevarro {

class EepromEditor;
class EepromImage;

class EepromGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The 16 cells of a row, then its bytes as text (read only).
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

}  // namespace tevarro
