// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/channel_search_dialog.h"

#include <algorithm>
#include <string>

namespace tevarro {

namespace {

// Bytes outside a-z pass through unchanged, so accented UTF-8 letters still compare by case.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// ---- TForm5 ----

int FindChannelByName(const TuningTables& tables, std::string_view text, int after_slot) {
  // An empty needle would be found in every name, so it is answered with no match.
  if (text.empty()) return 0;
  std::string needle(text);
  std::transform(needle.begin(), needle.end(), needle.begin(), Upper);
  // A negative after_slot starts at slot 1. The search does not wrap round.
  for (int s = std::max(after_slot + 1, 1); s <= tables.ChannelSlotCount(); ++s) {
    std::string name = tables.Channel(s).fields[kName];
    std::transform(name.begin(), name.end(), name.begin(), Upper);
    if (name.find(needle) != std::string::npos) return s;
  }
  return 0;
}

}  // namespace tevarro
