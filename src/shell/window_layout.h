// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sizing rules of the main window: which sizes the user may give it, and the column widths that
// keep the three grids' proportions at any width.
#include <array>

namespace tevarro {

constexpr int kMinVisibleWidth = 756;
constexpr int kMinVisibleHeight = 570;

// While the window is visible a new size is taken only from 756 x 570 up; during start-up any size
// is (that is how the smaller sizes the settings allow, from 736 x 657, take effect).
bool ResizeAccepted(bool visible, int width, int height);

// nearest(x): rounded to the nearest integer, halves to even.
int NearestEven(double x);

// Column widths of the hex grid of width w: 17 columns, column 0 being the row headings.
std::array<int, 17> HexGridColumnWidths(int w);
// Channel grid of width w: 11 columns, column 0 being the row numbers.
std::array<int, 11> ChannelGridColumnWidths(int w);
// Transponder grid of width w: 11 columns, column 0 being the row numbers.
std::array<int, 11> TransponderGridColumnWidths(int w);

}  // namespace tevarro
