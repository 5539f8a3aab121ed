// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the section chooser (TForm4, "Secciones activas") is to the tables: asked which of several
// tables of one kind found in an image to take. The window shows the rows; the command line
// answers from its --tcs-position / --tpt-position options.
#include <cstddef>
#include <vector>

#include "tuning/table_signatures.h"

namespace tevarro {

class SectionChooser {
 public:
  virtual ~SectionChooser() = default;
  // Several tables of one kind were found: the index of the row the user picks (rows not empty).
  virtual std::size_t ChooseSection(const std::vector<SectionChoice>& rows) = 0;
};

}  // namespace tevarro
