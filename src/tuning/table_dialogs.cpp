/*
 * Holds the state and rules behind the channel, transponder and channel search dialogs, without
 * any window code. Open copies a table slot into a model's members, and Ok writes them back to the
 * slot that Open remembered, so Open has to come first. The Edit and Leave methods return the text
 * a field should show and leave storing it to the caller; LeaveTuner also refreshes the
 * transponder frequency. The channels that the transponder model lists on Open are used again by
 * its Ok, which passes a change of satellite on to them.
 */
#include "tuning/table_dialogs.h"

#include <algorithm>
#include <cmath>

#include "shell/hex.h"

namespace tevarro {

namespace {

// Length in characters: continuation bytes (10xxxxxx) are skipped, so "ñ" counts as one although
// it takes two bytes.
std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Stops at the lead byte that follows the last wanted character, so the cut does not fall inside a
// multi-byte character. Shorter text comes back whole.
std::string FirstUtf8Characters(std::string_view s, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == count) return std::string(s.substr(0, i));
      ++chars;
    }
  }
  return std::string(s);
}

std::string WithSeparator(std::string_view text, char from, char to) {
  std::string s(text);
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

// Only a-z changes. The bytes of multi-byte UTF-8 letters stay as they are, so "ñ" and "Ñ" remain
// different in a search.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Typing beyond a field's maximum length is refused; text set when the dialog opened may be longer.
std::string LimitTyped(std::string_view old_text, std::string filtered, std::size_t max_length) {
  // Both tests are needed: a text already over the limit can still be shortened step by step,
  // while any change that makes it longer is refused.
  if (Utf8Length(filtered) > max_length && Utf8Length(filtered) > Utf8Length(old_text)) return std::string(old_text);
  return filtered;
}

// The limits apply to the sum of tuner frequency and LNB frequency, in kHz, not to the typed tuner
// value alone.
constexpr double kTransponderLowKHz = 11700000;
constexpr double kTransponderHighKHz = 12700000;

}  // namespace

std::string EditDigitField(std::string_view old_text, std::string_view new_text, std::size_t max_length,
                           std::string_view empty_text) {
  // Other characters are dropped, not refused as a whole: pasting "12a3" gives "123". The length
  // limit is applied to the digits that remain.
  std::string digits;
  for (char c : new_text)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.empty()) return std::string(empty_text);
  return LimitTyped(old_text, std::move(digits), max_length);
}

std::string LeaveLimitedField(std::string_view text, std::int64_t limit, std::string_view limit_text) {
  auto v = ParseDecimal(text);
  // Only a number above the limit is replaced: with 65535 and no limit_text, "70000" becomes
  // "65535". Text that does not parse stays.
  if (v && *v > limit) return limit_text.empty() ? std::to_string(limit) : std::string(limit_text);
  return std::string(text);
}

std::array<int, 11> DialogListColumnWidths(int width) {
  const double w = width;
  auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  std::array<int, 11> c{};
  c[0] = round(w / 20.181818);
  c[1] = round(w / 4.723404);
  for (int i = 2; i <= 8; ++i) c[static_cast<std::size_t>(i)] = round(w / 13.058823);
  c[9] = round(w / 17.76);
  int sum = 0;
  for (int i = 0; i <= 9; ++i) sum += c[static_cast<std::size_t>(i)];
  // The remainder goes here, so rounding errors in the other ten columns do not change the total,
  // which is always width - 31.
  c[10] = width - sum - 31;
  return c;
}

// ---- TForm2 ----

void ChannelDialogModel::Open(int slot) {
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
  // Compares numbers if this slot's transponder text parses, and otherwise the exact texts, so
  // slots sharing the same unparsable text are listed together.
  auto wanted = ParseDecimal(texts[kChannelTrsp]);
  for (int s = 1; s <= tables_.ChannelSlotCount(); ++s) {
    const auto& trsp = tables_.Channel(s).fields[kChannelTrsp];
    auto v = ParseDecimal(trsp);
    if (wanted ? (v && *v == *wanted) : trsp == texts[kChannelTrsp]) listed_channels.push_back(s);
  }

  frequency.clear();
  polarisation.clear();
  satellite.clear();
  // The transponder lookup needs a number from 1 to the slot count and a table that did not come
  // from RAM. In other cases the texts cleared above stay empty.
  if (!tables_.image.RamTableMode && wanted && *wanted >= 1 && *wanted <= tables_.TransponderSlotCount()) {
    const auto& tp = tables_.Transponder(static_cast<int>(*wanted)).fields;
    frequency = FrequencyPlusLnbText(tp[kFrec], tab_.LnbMHz(tp[kTone22k]), tables_.decimal_separator);
    polarisation = tp[kPol];
    satellite = tp[kTransponderSat];
  }
}

std::string ChannelDialogModel::Edit(int index, std::string_view old_text, std::string_view new_text) const {
  // Names are limited by characters only; every other field also goes through the digit filter.
  if (index == kName) return LimitTyped(old_text, std::string(new_text), kMaxLength[0]);
  return EditDigitField(old_text, new_text, kMaxLength[static_cast<std::size_t>(index)],
                        index == kChannelTrsp ? "1" : "65535");
}

std::string ChannelDialogModel::Leave(int index, std::string_view text) const {
  if (index == kName) return std::string(text);
  // Too high a transponder number becomes "1", while the other fields are held at 65535.
  if (index == kChannelTrsp) return LeaveLimitedField(text, tables_.TransponderSlotCount(), "1");
  return LeaveLimitedField(text, 65535);
}

void ChannelDialogModel::Ok() {
  // Before the first Open slot_ is 0, so Ok returns without touching the table.
  if (slot_ < 1 || slot_ > tables_.ChannelSlotCount()) return;
  // Covers fields 0 to 7; the status is built separately below. The name is cut here because a
  // long one loaded by Open can pass Edit.
  for (std::size_t i = 0; i < texts.size(); ++i)
    tables_.SetChannelField(slot_, static_cast<int>(i), i == kName ? FirstUtf8Characters(texts[i], 16) : texts[i]);
  int status = (active ? kStatusActive : 0) | (parental ? kStatusParental : 0) | (favourite ? kStatusFavourite : 0) |
               (unknown ? kStatusUnknown : 0);
  // The clamp guards the array index. Multiplying the code by 16 moves it above the low four bits,
  // so code 3 contributes 48.
  int code = kEncryptionChoices[static_cast<std::size_t>(std::clamp(encryption_choice, 0, 5))].code;
  tables_.SetChannelField(slot_, kSta, ByteHex(status + 16 * code));
  tables_.RecolourChannel(slot_);
}

// ---- TForm3 ----

std::int64_t TransponderDialogModel::StoredLnbKHz() const {
  // Uses the tone stored in the table, not tone_on, so switching the tone in the dialog has no
  // effect on this value until Ok has written it.
  return 1000 * tab_.LnbMHz(tables_.Transponder(slot_).fields[kTone22k]);
}

void TransponderDialogModel::Open(int slot) {
  slot_ = slot;
  const auto& f = tables_.Transponder(slot).fields;
  const char sep = tables_.decimal_separator;
  // The tuner field always writes its decimals with a comma, whatever the user's separator.
  tuner_frequency = WithSeparator(f[kFrec], sep, ',');
  // The tuner frequency with the LNB frequency added, in the user's separator.
  transponder_frequency = FrequencyPlusLnbText(f[kFrec], tab_.LnbMHz(f[kTone22k]), sep);
  transponder_id = f[kTransponderTrsp];
  network_id = f[kNet];
  channels = f[kCan];
  fec = f[kFec];
  symbol_rate = f[kSr];
  // These flags hold two states only: any polarisation other than "H" opens as vertical and is
  // written as "V" by Ok. Likewise any satellite other than SatA counts as satellite B.
  horizontal = f[kPol] == "H";
  tone_on = f[kTone22k] == "On";
  satellite_b = f[kTransponderSat] != tables_.settings().SatA;
  band_c = f[kBanda] != "Ku";

  listed_channels.clear();
  const std::string number = std::to_string(slot);
  // Compares text, not numbers: for slot 7 only the exact text "7" matches.
  for (int s = 1; s <= tables_.ChannelSlotCount(); ++s)
    if (tables_.Channel(s).fields[kChannelTrsp] == number) listed_channels.push_back(s);
  // A single 0 marks that no channel uses this transponder. Ok must skip it, since slots start at
  // 1.
  if (listed_channels.empty()) listed_channels.push_back(0);
}

std::vector<std::string> TransponderDialogModel::FecEntries() {
  return {kFecNames.begin(), kFecNames.end()};
}

std::vector<std::string> TransponderDialogModel::SymbolRateEntries() const {
  std::vector<std::string> entries;
  // Zero rates are left out, so an entry's position can differ from its index in SymbolRateTable.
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
  // Keeps digits and the first comma only: "11,7,5" becomes "11,75".
  for (char c : new_text) {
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

// Holds tuner plus LNB within the limits by moving the tuner value. With an LNB of 10,600,000 kHz,
// 2,200,000 would sum to 12,800,000 and is lowered to 2,100,000. Text that does not parse counts
// as 0. A value in range keeps its text as typed.
std::string TransponderDialogModel::LeaveTuner(std::string_view text) {
  auto parsed = ParseFloatText(text, ',');
  double value = parsed ? *parsed : 0;
  const double lnb = static_cast<double>(StoredLnbKHz());
  std::string shown(text);
  if (value + lnb > kTransponderHighKHz) {
    value = kTransponderHighKHz - lnb;
    shown = GeneralFloatText(value, ',');
  }
  if (value + lnb < kTransponderLowKHz) {
    value = kTransponderLowKHz - lnb;
    shown = GeneralFloatText(value, ',');
  }
  // Uses the table's separator, while the returned tuner text keeps the comma.
  transponder_frequency = GeneralFloatText(value + lnb, tables_.decimal_separator);
  return shown;
}

bool TransponderDialogModel::Ok(int channel_slot) {
  if (slot_ < 1 || slot_ > tables_.TransponderSlotCount()) return false;
  const char sep = tables_.decimal_separator;
  // Reverses the change to a comma made in Open.
  tables_.SetTransponderField(slot_, kFrec, WithSeparator(tuner_frequency, ',', sep));
  tables_.SetTransponderField(slot_, kTransponderTrsp, transponder_id);
  tables_.SetTransponderField(slot_, kNet, network_id);
  tables_.SetTransponderField(slot_, kCan, channels);
  tables_.SetTransponderField(slot_, kFec, fec);
  tables_.SetTransponderField(slot_, kPol, horizontal ? "H" : "V");
  tables_.SetTransponderField(slot_, kSr, symbol_rate);
  tables_.SetTransponderField(slot_, kTone22k, tone_on ? "On" : "Off");
  const std::string& chosen = satellite_b ? tables_.settings().SatB : tables_.settings().SatA;
  // This comparison must come before the new satellite is stored below, or the change would no
  // longer be seen. The listed channels get the new satellite so that they agree with their
  // transponder.
  if (chosen != tables_.Transponder(slot_).fields[kTransponderSat]) {
    for (int s : listed_channels)
      if (s >= 1) tables_.SetChannelField(s, kChannelSat, chosen);
  }
  tables_.SetTransponderField(slot_, kTransponderSat, chosen);
  // Tells the caller whether channel_slot is among the channels listed by Open.
  return std::find(listed_channels.begin(), listed_channels.end(), channel_slot) != listed_channels.end();
}

// ---- TForm5 ----

int FindChannelByName(const TuningTables& tables, std::string_view text, int after_slot) {
  // Every name contains the empty string, so without this test the next slot would always match.
  if (text.empty()) return 0;
  std::string needle(text);
  std::transform(needle.begin(), needle.end(), needle.begin(), Upper);
  // Passing the last hit as after_slot finds the next one; 0 starts from slot 1. Reaching the end
  // returns 0 without wrapping.
  for (int s = std::max(after_slot + 1, 1); s <= tables.ChannelSlotCount(); ++s) {
    std::string name = tables.Channel(s).fields[kName];
    std::transform(name.begin(), name.end(), name.begin(), Upper);
    if (name.find(needle) != std::string::npos) return s;
  }
  return 0;
}

}  // namespace tevarro
