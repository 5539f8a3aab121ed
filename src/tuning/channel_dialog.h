// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the channel dialog (TForm2) does for one channel slot: the fields it fills, their input
// rules and what "Ok" writes. The dialog widget only shows these values and forwards each change.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tuning/dialog_fields.h"
#include "tuning/tuning_tab.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

// The dialog's minimum size.
inline constexpr int kForm2MinWidth = 430, kForm2MinHeight = 379;

// TForm2, for one channel slot.
class ChannelDialogModel {
 public:
  // Fields in dialog order: name, transponder, SID, VPID, APID, VECM, AECM, PCR (the channel
  // fields 0..7). Maximum typed lengths: 16 characters for the name, 3 digits, then 5 digits.
  static constexpr std::array<std::size_t, 8> kMaxLength = {16, 3, 5, 5, 5, 5, 5, 5};

  ChannelDialogModel(TuningTables& tables, TuningTab& tab) : tables_(tables), tab_(tab) {}

  // Fills every value from the slot.
  void Open(int slot);
  int slot() const { return slot_; }

  std::array<std::string, 8> texts;
  bool active = false, parental = false, favourite = false, unknown = false;
  int encryption_choice = 0;
  // "Canales en ese transpondedor": the channel slots using this channel's transponder.
  std::vector<int> listed_channels;
  // " Información del transpondedor ": empty for a RAM table or no valid transponder.
  std::string frequency, polarisation, satellite;

  // A change of field index; returns the text the field shows.
  std::string Edit(int index, std::string_view old_text, std::string_view new_text) const;
  // Leaving field index; returns the text it shows.
  std::string Leave(int index, std::string_view text) const;
  // "Ok": writes the fields and the status into the slot and recolours its row.
  void Ok();

 private:
  TuningTables& tables_;
  TuningTab& tab_;
  int slot_ = 0;
};

}  // namespace tevarro
