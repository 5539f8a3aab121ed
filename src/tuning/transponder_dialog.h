// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the transponder dialog (TForm3) does for one transponder slot: the fields it fills, their
// input rules and what "Ok" writes, satellite changes carried to the listed channels included.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tuning/dialog_fields.h"
#include "tuning/tuning_tab.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

// The dialog's minimum size.
inline constexpr int kForm3MinWidth = 430, kForm3MinHeight = 358;

// TForm3, for one transponder slot.
class TransponderDialogModel {
 public:
  static constexpr std::size_t kTunerMaxLength = 11;
  static constexpr std::size_t kIdMaxLength = 3;  // typed; the value may reach 65535
  static constexpr std::size_t kNetworkMaxLength = 5;
  static constexpr std::size_t kChannelsMaxLength = 2;  // typed; the value may reach 255

  TransponderDialogModel(TuningTables& tables, TuningTab& tab) : tables_(tables), tab_(tab) {}

  void Open(int slot);
  int slot() const { return slot_; }

  std::string transponder_frequency;  // display only: tuner + 1000 x LNB
  std::string tuner_frequency;        // with a comma as the decimal separator
  std::string transponder_id, network_id, channels;
  std::string fec, symbol_rate;       // editable lists: the text shown
  bool horizontal = false;            // "Polaridad": H or V
  bool tone_on = false;               // "22KHz": On or Off
  bool satellite_b = false;           // "Satélite": A or B
  bool band_c = false;                // "Banda": Ku or C (shown, not written)
  std::vector<int> listed_channels;   // one 0 entry stands for the empty row shown when none

  // The entries of the lists.
  static std::vector<std::string> FecEntries();
  std::vector<std::string> SymbolRateEntries() const;
  std::array<std::string, 2> SatelliteEntries() const;

  // Input rules. The tuner field keeps digits and the first comma; the others digits only.
  std::string EditTuner(std::string_view old_text, std::string_view new_text) const;
  std::string EditTransponderId(std::string_view old_text, std::string_view new_text) const;
  std::string EditNetworkId(std::string_view old_text, std::string_view new_text) const;
  std::string EditChannels(std::string_view old_text, std::string_view new_text) const;
  // Leaving the tuner field holds the transponder frequency within 11.7 to 12.7 GHz (in kHz) and
  // updates transponder_frequency; returns the tuner text.
  std::string LeaveTuner(std::string_view text);
  std::string LeaveId(std::string_view text) const { return LeaveLimitedField(text, 65535); }
  std::string LeaveChannels(std::string_view text) const { return LeaveLimitedField(text, 255); }
  // "Ok": writes the fields into the slot; a changed satellite also changes the listed channels'.
  // Returns whether channel_slot (the channel selected on the channel page) was listed.
  bool Ok(int channel_slot);

 private:
  std::int64_t StoredLnbKHz() const;
  TuningTables& tables_;
  TuningTab& tab_;
  int slot_ = 0;
};

}  // namespace tevarro
