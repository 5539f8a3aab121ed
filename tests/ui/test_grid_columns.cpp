// Column fitting measures each run of equal cells once; every distinct text still widens its column.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

#include "ui/grid_columns.h"

using namespace tevarro;

namespace {

// A table image's grid in miniature: a row-number column, then filled rows and a long run of
// blank slots, with the cells a test puts in its way.
class SlotModel : public QAbstractTableModel {
 public:
  explicit SlotModel(int rows) : rows_(rows) {}
  int rowCount(const QModelIndex& = QModelIndex()) const override { return rows_; }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return 3; }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole) return {};
    if (index.column() == 0) return index.row() + 1;
    auto special = cells.find({index.row(), index.column()});
    if (special != cells.end()) return special->second;
    if (index.row() < 3) return QString("Canal %1").arg(index.row() + 1);
    return index.column() == 1 ? QString() : QString("0");
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return QStringList{"", "NOMBRE", "SID"}[section];
  }
  std::map<std::pair<int, int>, QString> cells;

 private:
  int rows_;
};

}  // namespace

class GridColumnsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void EveryDistinctCellWidensItsColumn() {
    struct Case {
      const char* name;
      int row;
      int column;
    };
    // A long text inside the blank run, at its end, right after the filled rows, and one that
    // repeats a filled row's text after a blank.
    const Case cases[] = {{"inside the blank run", 500, 1}, {"last row", 999, 1}, {"first blank row", 3, 2},
                          {"after a repeat", 501, 1}};
    for (const Case& c : cases) {
      SlotModel model(1000);
      const QString wide = QString("Un nombre de canal muy largo en %1").arg(c.name);
      model.cells[{c.row, c.column}] = wide;
      if (c.row == 501) model.cells[{500, 1}] = wide;  // the same text twice in a row
      QTableView grid;
      grid.verticalHeader()->hide();
      grid.setModel(&model);
      std::vector<int> widths(3, 1);
      WidenColumnsToContent(&grid, widths);
      const QFontMetrics cells = grid.fontMetrics();
      QVERIFY2(widths[static_cast<std::size_t>(c.column)] >= cells.horizontalAdvance(wide) + 4, c.name);
      // The row numbers are all different: the widest of them counts.
      QVERIFY2(widths[0] >= cells.horizontalAdvance("1000") + 4, c.name);
      // The other text column is no wider than its own content needs.
      const int other = c.column == 1 ? 2 : 1;
      QVERIFY2(widths[static_cast<std::size_t>(other)] < cells.horizontalAdvance(wide), c.name);
    }
  }
};

QTEST_MAIN(GridColumnsTest)
#include "test_grid_columns.moc"
