// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/channel_dialog.h"

#include <algorithm>

#include "shell/hex.h"

namespace tevarro {

// ---- TForm2 ----

void ChannelDialogModel::Open(int slot) {
  // Ok writes to this remembered slot, so a slot must be opened first.
  slot_ = slot;
  const auto& f = tables_.Channel(slot).fields;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = f[i];
  auto status = tab_.StatusFor(slot);
  active = status.active;
  parental = status.parental;
  favourite = status.favourite;
  unknown = status.unknown;
  encryption_choice = status.encryption_choice;

  listed_channels.clear();
  // Rows match by parsed number, so texts that parse to equal values count as the same
  // transponder. When this slot's own text does not parse, only rows with exactly the same text
  // are listed.
  auto wanted = ParseDecimal(texts[kChannelTrsp]);
  for (int s = 1; s <= tables_.ChannelSlotCount(); ++s) {
    const auto& trsp = tables_.Channel(s).fields[kChannelTrsp];
    auto v = ParseDecimal(trsp);
    if (wanted ? (v && *v == *wanted) : trsp == texts[kChannelTrsp]) listed_channels.push_back(s);
  }

  frequency.clear();
  polarisation.clear();
  satellite.clear();
  // The range check comes before the cast and the lookup; outside it the three texts stay empty.
  if (!tables_.image.RamTableMode && wanted && *wanted >= 1 && *wanted <= tables_.TransponderSlotCount()) {
    const auto& tp = tables_.Transponder(static_cast<int>(*wanted)).fields;
    frequency = FrequencyPlusLnbText(tp[kFrec], tab_.LnbMHz(tp[kTone22k]), tables_.decimal_separator);
    polarisation = tp[kPol];
    satellite = tp[kTransponderSat];
  }
}

std::string ChannelDialogModel::Edit(int index, std::string_view old_text, std::string_view new_text) const {
  if (index == kName) return LimitTyped(old_text, std::string(new_text), kMaxLength[0]);
  // An emptied transponder field refills with "1", every other number field with "65535".
  return EditDigitField(old_text, new_text, kMaxLength[static_cast<std::size_t>(index)],
                        index == kChannelTrsp ? "1" : "65535");
}

std::string ChannelDialogModel::Leave(int index, std::string_view text) const {
  if (index == kName) return std::string(text);
  // A transponder number above the slot count falls back to "1", not to the highest slot.
  if (index == kChannelTrsp) return LeaveLimitedField(text, tables_.TransponderSlotCount(), "1");
  return LeaveLimitedField(text, 65535);
}

void ChannelDialogModel::Ok() {
  // slot_ is 0 until Open runs, and then nothing is written.
  if (slot_ < 1 || slot_ > tables_.ChannelSlotCount()) return;
  // Edit lets an over-long name from the table stand, so the name is cut to 16 characters here.
  for (std::size_t i = 0; i < texts.size(); ++i)
    tables_.SetChannelField(slot_, static_cast<int>(i), i == kName ? FirstUtf8Characters(texts[i], 16) : texts[i]);
  int status = (active ? kStatusActive : 0) | (parental ? kStatusParental : 0) | (favourite ? kStatusFavourite : 0) |
               (unknown ? kStatusUnknown : 0);
  // Clamping the choice to 0..5 keeps the index in range. The code is then multiplied by 16, so
  // code 2 adds 32 to the status flags.
  int code = kEncryptionChoices[static_cast<std::size_t>(std::clamp(encryption_choice, 0, 5))].code;
  tables_.SetChannelField(slot_, kSta, ByteHex(status + 16 * code));
  tables_.RecolourChannel(slot_);
}

}  // namespace tevarro
