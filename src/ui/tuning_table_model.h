// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two tuning grids and the dialogs' channel lists: table models over the core's tables (not
// copies). Column 0 is the slot-number column, columns 1..10 the slot's fields; channel rows are
// painted in their row colour. A dropped row is handed to the core's drag operation.
#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "tuning/tuning_tables.h"

namespace tevarro {

class MessageCatalogue;

class TuningTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TuningTableModel(TuningTables& tables, TableKind kind, const MessageCatalogue& catalogue, QObject* parent = nullptr);
  ~TuningTableModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Drag and drop of one row inside the grid.
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  TableKind kind() const { return kind_; }
  // Where a drop goes (slots 1-based); without it the model moves the row itself.
  std::function<void(int from, int to)> on_drag;
  // Headings changed (language).
  void Retranslate();

 private:
  TuningTables& tables_;
  TableKind kind_;
  const MessageCatalogue& catalogue_;
  int rows_connection_ = 0;
  int resize_connection_ = 0;
};

// A dialog's "Canales en ese transpondedor": the listed channel slots with the channel grid's
// columns and colours; a slot of 0 is an empty row.
class ChannelListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  ChannelListModel(const TuningTables& tables, const MessageCatalogue& catalogue, QObject* parent = nullptr);

  void SetSlots(std::vector<int> listed);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  const TuningTables& tables_;
  const MessageCatalogue& catalogue_;
  std::vector<int> slots_;
};

// The MIME type of a dragged grid row: the row number in decimal.
inline constexpr const char* kSlotMimeType = "application/x-tevarro-table-row";

}  // namespace tevarro
