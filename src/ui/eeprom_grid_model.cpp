// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/eeprom_grid_model.h"

#include <QBrush>
#include <QColor>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

#include "eeprom/eeprom_editor.h"
#include "eeprom/eeprom_image.h"
#include "shell/hex.h"
#include "shell/text_encoding.h"

namespace tevarro {

namespace {

// Marks: changed since the last read, load, save or write; different in the last comparison.
const QColor kChangedColour(255, 236, 160);
const QColor kDiffersColour(255, 176, 168);

}  // namespace

// Image and editor are held by reference and must outlive the model, since the destructor still
// calls into both to end the two subscriptions made here.
EepromGridModel::EepromGridModel(EepromImage& image, EepromEditor& editor, QObject* parent)
    : QAbstractTableModel(parent), image_(image), editor_(editor) {
  // The signal carries row numbers, and whole rows are reported up to the text column, because
  // that column is built from the same bytes and would otherwise show old characters.
  connection_ = image_.rows_changed.Connect([this](int first, int last) {
    Q_EMIT dataChanged(index(first, 0), index(last, kAsciiColumn));
  });
  // The signal names no addresses, so the whole grid is reported.
  marks_connection_ = editor_.marks_changed.Connect([this] {
    Q_EMIT dataChanged(index(0, 0), index(EepromImage::kRows - 1, kAsciiColumn), {Qt::BackgroundRole});
  });
}

// Both callbacks capture this; left connected, they would run on a destroyed model at the next
// change.
EepromGridModel::~EepromGridModel() {
  image_.rows_changed.Disconnect(connection_);
  editor_.marks_changed.Disconnect(marks_connection_);
}

// A valid parent is a cell, and cells in a table have no children, so Qt expects zero there.
int EepromGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : EepromImage::kRows; }

int EepromGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : EepromImage::kColumns + 1;
}

QVariant EepromGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (index.column() == kAsciiColumn) {
    if (role == Qt::DisplayRole) {
      QString text;
      for (int c = 0; c < EepromImage::kColumns; ++c) {
        const int b = image_.ByteAt(index.row() * EepromImage::kColumns + c);
        // Each byte gives exactly one character, so position i of the text is byte i of the row;
        // the text delegate's painting and hit test count on that. Bytes 41 00 7F give "A..".
        text += b >= 0x20 && b < 0x7F ? QChar(b) : QChar('.');
      }
      return text;
    }
    if (role == Qt::FontRole) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
  }
  // Row 2, column 5 is address 2 * 16 + 5 = 37, or 025 in hex.
  const int address = index.row() * EepromImage::kColumns + index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // A cell holds wire bytes when a reply was malformed: shown as Windows-1252.
      return QString::fromStdString(Cp1252ToUtf8(image_.Cell(index.row(), index.column())));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
      // A cell that is both different and changed gets the difference colour, because this test
      // comes first.
      if (editor_.Differs(address)) return QBrush(kDiffersColour);
      if (editor_.Changed(address)) return QBrush(kChangedColour);
      return {};
    case Qt::ForegroundRole:
      // The marks are light: keep their text dark whatever the desktop theme.
      if (editor_.Differs(address) || editor_.Changed(address)) return QBrush(Qt::black);
      // An empty value leaves the text colour to the view's palette.
      return {};
    default:
      return {};
  }
}

QVariant EepromGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::FontRole) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal && section == kAsciiColumn) return QStringLiteral("ASCII");
  if (orientation == Qt::Horizontal) return QString::fromStdString(IntToHex(static_cast<std::uint64_t>(section), 1));
  // A row starts at a multiple of 16, so its last hex digit is 0: section 127 gives "7F" and then
  // "7F0".
  return QString::fromStdString(IntToHex(static_cast<std::uint64_t>(section), 2) + "0");
}

Qt::ItemFlags EepromGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Without the editable flag the view opens no editor here.
  if (index.column() == kAsciiColumn) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Converts the text back to Windows-1252, the reverse of what data() does for display. True means
// the edit was handed over, not that the cell kept the text as typed. No dataChanged is sent from
// here; the redraw hangs on the image's rows_changed.
bool EepromGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || index.column() == kAsciiColumn) return false;
  editor_.CommitCell(index.row(), index.column(), Utf8ToCp1252(value.toString().toStdString()));
  return true;
}

EepromCellDelegate::EepromCellDelegate(EepromImage& image, QObject* parent) : QStyledItemDelegate(parent), image_(image) {
  // Escape (or any abandoned edit) puts the remembered value back.
  connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor, EndEditHint hint) {
    if (hint != RevertModelCache) return;
    // closeEditor passes the widget but no index, so the cell is found through the properties
    // createEditor left on it.
    QVariant row = editor->property("eeprom_row");
    QVariant column = editor->property("eeprom_column");
    if (row.isValid() && column.isValid()) {
      image_.CancelEdit(row.toInt(), column.toInt());
      image_.EndEdit(row.toInt(), column.toInt());
    }
  });
}

// Although const, this changes the image's state through the reference. The cell is recorded on
// the editor for the closeEditor handler, which needs it to undo an abandoned edit.
QWidget* EepromCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  image_.BeginEdit(index.row(), index.column());
  auto* editor = new QLineEdit(parent);
  editor->setAlignment(Qt::AlignCenter);
  editor->setFrame(false);
  editor->setProperty("eeprom_row", index.row());
  editor->setProperty("eeprom_column", index.column());
  return editor;
}

void EepromCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line) return;
  line->setText(index.data(Qt::EditRole).toString());
  // With everything selected, the first key typed replaces the old value instead of adding to it.
  line->selectAll();
}

namespace {

// The room left and right of the 16 characters (the column is 16 characters and 12 pixels wide).
constexpr int kTextPadding = 6;

}  // namespace

// Inverse of the layout in paint(): padding and character width must stay the same in both, or a
// click lands beside the character drawn. With the cell's left at 100 and a width of 8, x = 131
// gives (131 - 100 - 6) / 8 = 3. The clamp sends clicks in the padding or past the text to the
// first or last character.
int EepromTextDelegate::CharacterAt(const QRect& cell, int x) {
  const QFontMetrics fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // At least 1, so that the division below cannot be by zero.
  const int width = std::max(fixed.horizontalAdvance(QChar('M')), 1);
  return std::clamp((x - cell.left() - kTextPadding) / width, 0, EepromImage::kColumns - 1);
}

// Draws the cell entirely by itself, one box per character, because the standard delegate can
// highlight only a whole cell and not single bytes in it.
void EepromTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(QChar('M'));
  const QString text = index.data().toString();
  // Both callbacks are optional. Without a cursor callback the address is -1, which matches no
  // byte.
  const int cursor_address = cursor ? cursor() : -1;
  painter->save();
  painter->fillRect(option.rect, option.palette.base());
  painter->setFont(font);
  for (int i = 0; i < EepromImage::kColumns && i < text.size(); ++i) {
    const int address = index.row() * EepromImage::kColumns + i;
    const QRect box(option.rect.left() + kTextPadding + i * width, option.rect.top(), width, option.rect.height());
    QColor ink = option.palette.color(QPalette::Text);
    // The cursor is tested first, so a selected byte under it gets the full highlight and not the
    // soft one.
    if (address == cursor_address) {
      painter->fillRect(box, option.palette.highlight());
      ink = option.palette.color(QPalette::HighlightedText);
    } else if (marked && marked(address)) {
      QColor soft = option.palette.color(QPalette::Highlight);
      // An alpha of 90 out of 255 lets the base show through, so the normal text colour is kept on
      // marked bytes.
      soft.setAlpha(90);
      painter->fillRect(box, soft);
    }
    painter->setPen(ink);
    painter->drawText(box, Qt::AlignCenter, text.mid(i, 1));
  }
  painter->restore();
}

}  // namespace tevarro
