// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_sources.h"

#include "jtag/flash_layout.h"

namespace tevarro {

const JtagSourcePreset& PresetOf(JtagSource source) {
  for (const auto& p : kJtagSourcePresets) {
    if (p.source == source) return p;
  }
  return kJtagSourcePresets.back();
}

bool ReceiveAccepted(JtagSource source, std::uint64_t a, std::uint64_t l, const FlashDefinition& flash2) {
  const JtagSourcePreset& p = PresetOf(source);
  if (a < p.lowest_address || a > p.highest_address || l < p.least_length) return false;
  if (p.inside_flash2 && !InChip(flash2, a)) return false;
  if (p.range_end != 0 && a + l > p.range_end) return false;
  return true;
}

JtagSource CurrentJtagSource(const Settings& s) {
  // The last one ticked, in the group's order.
  JtagSource current = JtagSource::File;
  bool any = false;
  for (const auto& p : kJtagSourcePresets) {
    if (s.*p.chosen) {
      current = p.source;
      any = true;
    }
  }
  return any ? current : JtagSource::File;
}

namespace {

void FillPresets(Settings& s, const JtagSourcePreset& p) {
  if (p.address_is_flash2_start) {
    s.DirecJtag = s.flash2.start_address;
  } else if (!p.address.empty()) {
    s.DirecJtag = std::string(p.address);
  }
  if (!p.length.empty()) s.LongJtag = std::string(s.NumCanales == 1 ? p.length_with_2000_channels : p.length);
}

}  // namespace

void ChooseJtagSource(Settings& s, JtagSource source) {
  for (const auto& p : kJtagSourcePresets) s.*p.chosen = p.source == source;
  FillPresets(s, PresetOf(source));
}

void ApplyJtagSourcePreset(Settings& s) {
  // Each ticked key, in the order the keys are read, is a choice by the user: the sources with a
  // preset set the address and length, "Archivo" leaves them as the choice before left them.
  const JtagSourcePreset* last = nullptr;
  for (const auto& p : kJtagSourcePresets) {
    if (!(s.*p.chosen)) continue;
    FillPresets(s, p);
    last = &p;
  }
  for (const auto& p : kJtagSourcePresets) s.*p.chosen = &p == last;
}

}  // namespace tevarro
