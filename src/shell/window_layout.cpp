// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/window_layout.h"

#include <cmath>

namespace tevarro {

// Decides which window sizes are accepted and splits a grid's width into columns. The column
// functions round fixed proportions with NearestEven and give the last column what remains, so
// rounding errors do not add up across the grid.
bool ResizeAccepted(bool visible, int width, int height) {
  return !visible || (width >= kMinVisibleWidth && height >= kMinVisibleHeight);
}

int NearestEven(double x) {
  // 2.5 rounds to 3, which is odd, and comes back to 2; -2.5 goes through -3 to -2.
  double r = std::round(x);
  // std::round takes halves away from zero; bring exact halves back to the even neighbour.
  if (std::fabs(x - std::trunc(x)) == 0.5 && std::fmod(r, 2.0) != 0.0) r -= std::copysign(1.0, x);
  return static_cast<int>(r);
}

std::array<int, 17> HexGridColumnWidths(int w) {
  std::array<int, 17> c{};
  int cell = NearestEven(w / 18.652173);
  for (int i = 0; i < 16; ++i) c[static_cast<std::size_t>(i)] = cell;
  // At w = 756 the cells are 41 wide, leaving 756 - 656 - 26 = 74.
  c[16] = w - 16 * cell - 26;
  return c;
}

std::array<int, 11> ChannelGridColumnWidths(int w) {
  std::array<int, 11> c{};
  c[0] = NearestEven(w / 20.181818);
  c[1] = NearestEven(w / 4.723404);
  for (int i = 2; i <= 8; ++i) c[static_cast<std::size_t>(i)] = NearestEven(w / 13.058823);
  c[9] = NearestEven(w / 17.76);
  int sum = 0;
  for (int i = 0; i <= 9; ++i) sum += c[static_cast<std::size_t>(i)];
  // At w = 756 the first ten columns take 646, leaving 79.
  c[10] = w - sum - 31;
  return c;
}

std::array<int, 11> TransponderGridColumnWidths(int w) {
  std::array<int, 11> c{};
  c[0] = NearestEven(w / 22.5);
  c[1] = NearestEven(w / 9.9);
  for (int i = 2; i <= 7; ++i) c[static_cast<std::size_t>(i)] = NearestEven(w / 11.25);
  c[8] = NearestEven(w / 12.37);
  c[9] = NearestEven(w / 11.25);
  int sum = 0;
  for (int i = 0; i <= 9; ++i) sum += c[static_cast<std::size_t>(i)];
  c[10] = w - sum - 31;
  return c;
}

}  // namespace tevarro
