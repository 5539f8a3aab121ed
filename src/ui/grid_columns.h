// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a grid's column widths in the proportions of the reference layout at any window size;
// where the rule leaves a column narrower than its content (a heading, a 5-digit PID, a name), the
// content wins and the grid scrolls sideways instead of cutting the texts.
#include <vector>

class QTableView;

namespace tevarro {

enum class GridKind { Hex, Channels, Transponders };

// Sizes the columns now and after every size change of the grid and of its contents. Column 0 of
// the rule is the grid's row-heading column (the vertical header).
void FitGridColumnsOnResize(QTableView* grid, GridKind kind);
// Sizes the columns once for the grid's current width.
void FitGridColumns(QTableView* grid, GridKind kind);
// Widens the given widths (one per model column) to what each column's heading and cells need.
void WidenColumnsToContent(const QTableView* grid, std::vector<int>& widths);

}  // namespace tevarro
