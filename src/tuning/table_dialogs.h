#pragma once
// What the channel dialog (TForm2), the transponder dialog (TForm3) and the search window (TForm5)
// do: the fields they fill, their input rules, what "Ok" writes, and the channel search. The
// dialog widgets only show these values and forward each change.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host.h"
#include "shell/message_catalogue.h"
#include "tuning/tuning_tab.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

// A digit-only field: characters other than 0-9 removed, an emptied field refilled with
// empty_text, and typing beyond max_length refused (text set when the dialog opens may be longer).
std::string EditDigitField(std::string_view old_text, std::string_view new_text, std::size_t max_length,
                           std::string_view empty_text);
// A value above limit becomes the limit_text (or the limit in decimal when limit_text is empty).
std::string LeaveLimitedField(std::string_view text, std::int64_t limit, std::string_view limit_text = {});

// Widths of the eleven columns of a dialog's channel list that is width pixels wide.
std::array<int, 11> DialogListColumnWidths(int width);

// Minimum sizes of the two row dialogs.
inline constexpr int kForm2MinWidth = 430, kForm2MinHeight = 379;
inline constexpr int kForm3MinWidth = 430, kForm3MinHeight = 358;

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

// TForm5: the first channel slot after after_slot whose name contains text, letters a-z compared
// without regard to case; 0 when there is none.
int FindChannelByName(const TuningTables& tables, std::string_view text, int after_slot);

}  // namespace tevarro
