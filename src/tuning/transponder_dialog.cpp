// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/transponder_dialog.h"

#include <algorithm>

namespace tevarro {

namespace {

// Holds the transponder dialog's values between Open, which copies one slot's texts into the
// public members, and Ok, which writes them back to the same slot. In between, the Edit methods
// filter typed text and LeaveTuner keeps the resulting frequency in range. Their results are
// returned, not stored in the edited member, so the caller has to put them there before Ok. The
// tuner text uses a comma throughout and is converted to and from the tables' separator at both
// ends.
std::string WithSeparator(std::string_view text, char from, char to) {
  std::string s(text);
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

constexpr double kTransponderLowKHz = 11700000;
constexpr double kTransponderHighKHz = 12700000;
}  // namespace

// ---- TForm3 ----

std::int64_t TransponderDialogModel::StoredLnbKHz() const {
  // Uses the tone stored in the table, not tone_on, so switching the tone in the dialog has no
  // effect on this until Ok has written it.
  return 1000 * tab_.LnbMHz(tables_.Transponder(slot_).fields[kTone22k]);
}

void TransponderDialogModel::Open(int slot) {
  slot_ = slot;
  const auto& f = tables_.Transponder(slot).fields;
  const char sep = tables_.decimal_separator;
  // The tuner field always writes its decimals with a comma, whatever the user's separator.
  tuner_frequency = WithSeparator(f[kFrec], sep, ',');
  transponder_frequency = FrequencyPlusLnbText(f[kFrec], tab_.LnbMHz(f[kTone22k]), sep);
  transponder_id = f[kTransponderTrsp];
  network_id = f[kNet];
  channels = f[kCan];
  fec = f[kFec];
  symbol_rate = f[kSr];
  horizontal = f[kPol] == "H";
  tone_on = f[kTone22k] == "On";
  // Any name other than SatA counts as satellite B, and likewise any band other than "Ku" as C.
  satellite_b = f[kTransponderSat] != tables_.settings().SatA;
  band_c = f[kBanda] != "Ku";

  listed_channels.clear();
  // Channels refer to a transponder by its slot number, not by its TRSP field, and are compared as
  // text: for slot 7, "7" matches and "07" does not.
  const std::string number = std::to_string(slot);
  for (int s = 1; s <= tables_.ChannelSlotCount(); ++s)
    if (tables_.Channel(s).fields[kChannelTrsp] == number) listed_channels.push_back(s);
  if (listed_channels.empty()) listed_channels.push_back(0);
}

std::vector<std::string> TransponderDialogModel::FecEntries() {
  return {kFecNames.begin(), kFecNames.end()};
}

std::vector<std::string> TransponderDialogModel::SymbolRateEntries() const {
  std::vector<std::string> entries;
  // Zero rates are left out, so an entry's place in this list is not its index in SymbolRateTable;
  // Ok passes on the text.
  for (auto rate : tables_.settings().SymbolRateTable)
    if (rate != 0) entries.push_back(std::to_string(rate));
  return entries;
}

std::array<std::string, 2> TransponderDialogModel::SatelliteEntries() const {
  return {tables_.settings().SatA, tables_.settings().SatB};
}

std::string TransponderDialogModel::EditTuner(std::string_view old_text, std::string_view new_text) const {
  std::string kept;
  bool comma = false;
  for (char c : new_text) {
    // Other characters are dropped one by one: "12a,3,4" becomes "12,34".
    if (c >= '0' && c <= '9') kept += c;
    else if (c == ',' && !comma) {
      kept += c;
      comma = true;
    }
  }
  if (kept.empty()) return "1";
  return LimitTyped(old_text, std::move(kept), kTunerMaxLength);
}

std::string TransponderDialogModel::EditTransponderId(std::string_view old_text, std::string_view new_text) const {
  return EditDigitField(old_text, new_text, kIdMaxLength, "1");
}

std::string TransponderDialogModel::EditNetworkId(std::string_view old_text, std::string_view new_text) const {
  return EditDigitField(old_text, new_text, kNetworkMaxLength, "1");
}

std::string TransponderDialogModel::EditChannels(std::string_view old_text, std::string_view new_text) const {
  return EditDigitField(old_text, new_text, kChannelsMaxLength, "0");
}

std::string TransponderDialogModel::LeaveTuner(std::string_view text) {
  auto parsed = ParseFloatText(text, ',');
  // Unreadable text counts as 0 and is then subject to the limits below.
  double value = parsed ? *parsed : 0;
  const double lnb = static_cast<double>(StoredLnbKHz());
  std::string shown(text);
  // With an LNB of 10750 MHz, "2000000" would give 12750000 kHz, so the tuner text becomes
  // "1950000". A text within the limits is returned as typed.
  if (value + lnb > kTransponderHighKHz) {
    value = kTransponderHighKHz - lnb;
    shown = GeneralFloatText(value, ',');
  }
  if (value + lnb < kTransponderLowKHz) {
    value = kTransponderLowKHz - lnb;
    shown = GeneralFloatText(value, ',');
  }
  transponder_frequency = GeneralFloatText(value + lnb, tables_.decimal_separator);
  return shown;
}

bool TransponderDialogModel::Ok(int channel_slot) {
  // Covers a dialog that was never opened, where slot_ is 0, and a table that has become shorter
  // since.
  if (slot_ < 1 || slot_ > tables_.TransponderSlotCount()) return false;
  const char sep = tables_.decimal_separator;
  tables_.SetTransponderField(slot_, kFrec, WithSeparator(tuner_frequency, ',', sep));
  tables_.SetTransponderField(slot_, kTransponderTrsp, transponder_id);
  tables_.SetTransponderField(slot_, kNet, network_id);
  tables_.SetTransponderField(slot_, kCan, channels);
  tables_.SetTransponderField(slot_, kFec, fec);
  tables_.SetTransponderField(slot_, kPol, horizontal ? "H" : "V");
  tables_.SetTransponderField(slot_, kSr, symbol_rate);
  tables_.SetTransponderField(slot_, kTone22k, tone_on ? "On" : "Off");
  const std::string& chosen = satellite_b ? tables_.settings().SatB : tables_.settings().SatA;
  // Compared before the satellite is written below; afterwards the two would be equal and the
  // listed channels would keep the old name.
  if (chosen != tables_.Transponder(slot_).fields[kTransponderSat]) {
    for (int s : listed_channels)
      if (s >= 1) tables_.SetChannelField(s, kChannelSat, chosen);
  }
  tables_.SetTransponderField(slot_, kTransponderSat, chosen);
  return std::find(listed_channels.begin(), listed_channels.end(), channel_slot) != listed_channels.end();
}

}  // namespace tevarro
