// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tuning_table_model.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QMimeData>
#include <QPalette>
#include <algorithm>
#include <utility>

#include "shell/message_catalogue.h"
#include "tuning/table_export.h"

namespace tevarro {

namespace {

// Unpacks a 0xRRGGBB value; bits above the low 24 are ignored. For example 0xFFE0C0 gives red 255,
// green 224, blue 192.
QColor RowColour(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Both models share this lookup. Section 0, the slot-number column, gets an empty heading, and
// section 1 reads key 0, hence the minus one. The text is fetched from the catalogue on each call,
// so nothing cached has to be refreshed after a language change.
QVariant Heading(TableKind kind, const MessageCatalogue& catalogue, int section) {
  if (section <= 0 || section > kFieldCount) return QString();
  const auto& keys = kind == TableKind::Channels ? kChannelHeaderKeys : kTransponderHeaderKeys;
  return QString::fromStdString(catalogue.Text(keys[static_cast<std::size_t>(section - 1)]));
}

}  // namespace

TuningTableModel::TuningTableModel(TuningTables& tables, TableKind kind, const MessageCatalogue& catalogue,
                                   QObject* parent)
    : QAbstractTableModel(parent), tables_(tables), kind_(kind), catalogue_(catalogue) {
  // The tables report an inclusive range of 1-based slots, while model rows start at 0: slots 3 to
  // 5 repaint rows 2 to 4 across all columns. Changes to the other table and empty ranges are
  // dropped.
  rows_connection_ = tables_.rows_changed.Connect([this](TableKind k, int first, int last) {
    if (k != kind_ || first > last) return;
    Q_EMIT dataChanged(index(first - 1, 0), index(last - 1, kFieldCount));
  });
  // A new slot count is passed on as a full reset, so attached views discard their selection and
  // current index instead of keeping positions that may no longer exist.
  resize_connection_ = tables_.slots_resized.Connect([this](TableKind k) {
    if (k != kind_) return;
    beginResetModel();
    endResetModel();
  });
}

TuningTableModel::~TuningTableModel() {
  // Both handlers capture this, so they must be gone before the model is. The tables are held by
  // reference and have to outlive it.
  tables_.rows_changed.Disconnect(rows_connection_);
  tables_.slots_resized.Disconnect(resize_connection_);
}

int TuningTableModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so a valid parent reports zero.
  return parent.isValid() ? 0 : tables_.SlotCount(kind_);
}

int TuningTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kFieldCount + 1; }

QVariant TuningTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= tables_.SlotCount(kind_)) return {};
  const int slot = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == 0) return slot;
      // Column 1 shows field 0, because column 0 is taken by the slot number.
      return QString::fromStdString(tables_.Row(kind_, slot).fields[static_cast<std::size_t>(index.column() - 1)]);
    case Qt::TextAlignmentRole:
      return Qt::AlignCenter;
    case Qt::BackgroundRole:
      if (index.column() == 0) return QApplication::palette().button();
      // Only channel rows carry a colour; transponder cells return no brush and keep the view's
      // own background.
      if (kind_ == TableKind::Channels) return QBrush(RowColour(tables_.Channel(slot).colour));
      return {};
    case Qt::ForegroundRole:
      // Row colours are light: keep the text dark whatever the desktop theme.
      if (index.column() == 0) return QApplication::palette().buttonText();
      return kind_ == TableKind::Channels ? QBrush(Qt::black) : QVariant();
    default:
      return {};
  }
}

QVariant TuningTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return Heading(kind_, catalogue_, section);
}

Qt::ItemFlags TuningTableModel::flags(const QModelIndex& index) const {
  // The invalid index stands for the area outside the cells; it must accept drops for a row to be
  // released between rows or below the last one.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TuningTableModel::mimeTypes() const { return {kSlotMimeType}; }

QMimeData* TuningTableModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  // One row is dragged: the one the drag started on (the first of the selection's cells).
  int row = indexes.first().row();
  // Order of the indexes is not relied on: cells from rows 6, 4 and 5 yield 4. The payload stays a
  // 0-based row, unlike the slots given to the tables.
  for (const auto& i : indexes) row = std::min(row, i.row());
  auto* data = new QMimeData;
  data->setData(kSlotMimeType, QByteArray::number(row));
  return data;
}

bool TuningTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) {
  if (action != Qt::MoveAction || !data || !data->hasFormat(kSlotMimeType)) return false;
  bool ok = false;
  const int from_row = data->data(kSlotMimeType).toInt(&ok);
  const int count = tables_.SlotCount(kind_);
  if (!ok || from_row < 0 || from_row >= count) return false;
  // Dropped on a row: the dragged row takes its place. Dropped between rows: it goes there.
  int to_row = parent.isValid() ? parent.row() : (row < 0 ? count - 1 : (row > from_row ? row - 1 : row));
  // Taking out the source shifts later rows up by one. With 10 rows, dragging row 2 to the gap
  // before row 6 gives 5, dragging row 7 to the gap before row 3 gives 3, and a drop outside the
  // rows gives 9.
  to_row = std::clamp(to_row, 0, count - 1);
  if (to_row == from_row) return false;
  // A set handler replaces the model's own move entirely. Both paths receive 1-based slots, hence
  // the plus one.
  if (on_drag) on_drag(from_row + 1, to_row + 1);
  else if (kind_ == TableKind::Channels) tables_.ChannelRowDragged(from_row + 1, to_row + 1);
  else tables_.TransponderRowDragged(from_row + 1, to_row + 1);
  // Returning false keeps the view from removing the source row: the core has moved it already.
  return false;
}

// Makes the views ask for the headings again, which headerData then reads in the current language.
void TuningTableModel::Retranslate() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, kFieldCount); }

// Unlike the grid model, this one subscribes to no table signals. Cell contents are read live, but
// the list of slots changes only through SetSlots.
ChannelListModel::ChannelListModel(const TuningTables& tables, const MessageCatalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), tables_(tables), catalogue_(catalogue) {}

// The whole list is replaced, so row count and contents may both differ; the swap has to sit
// between the two reset calls.
void ChannelListModel::SetSlots(std::vector<int> listed) {
  beginResetModel();
  slots_ = std::move(listed);
  endResetModel();
}

int ChannelListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(slots_.size());
}

int ChannelListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kFieldCount + 1; }

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(slots_.size())) return {};
  const int slot = slots_[static_cast<std::size_t>(index.row())];
  // Slot 0 marks an empty row. The upper check covers a listed slot that lies beyond the present
  // table size; it too is drawn blank.
  if (slot < 1 || slot > tables_.ChannelSlotCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == 0) return slot;
      return QString::fromStdString(tables_.Channel(slot).fields[static_cast<std::size_t>(index.column() - 1)]);
    case Qt::TextAlignmentRole:
      return index.column() == 1 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    case Qt::BackgroundRole:
      if (index.column() == 0) return QApplication::palette().button();
      return QBrush(RowColour(tables_.Channel(slot).colour));
    case Qt::ForegroundRole:
      return index.column() == 0 ? QApplication::palette().buttonText() : QBrush(Qt::black);
    default:
      return {};
  }
}

QVariant ChannelListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row numbers are withheld here because a row's position in this list is not its slot number;
  // column 0 shows the slot.
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return Heading(TableKind::Channels, catalogue_, section);
}

}  // namespace tevarro
