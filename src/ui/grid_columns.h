// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a grid's column widths in the proportions of the reference layout at any window size.
class QTableView;

namespace tevarro {

enum class GridKind { Hex, Channels, Transponders };

// Sizes the columns now and after every size change of the grid. Column 0 of the rule is the
// grid's row-heading column (the vertical header).
void FitGridColumnsOnResize(QTableView* grid, GridKind kind);
// Sizes the columns once for the grid's current width.
void FitGridColumns(QTableView* grid, GridKind kind);

}  // namespace tevarro
