// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which of the window's data holders (the EEPROM image, the channel and transponder tables, the
// captured picture) hold work that exists nowhere else: changes neither saved to a file nor sent
// to the decoder, or a picture read and not saved. Edits, imports and appends set it; a save, a
// send, or a read or load that replaces the data clears it. The window marks the pages and asks
// before closing, loading or receiving over such work; the command line has no use for it.
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/capture_state.h"
#include "eeprom/eeprom_editor.h"
#include "jtag/jtag_sources.h"
#include "shell/message.h"
#include "shell/observable.h"
#include "tuning/tuning_tab.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

enum class DataHolder : std::uint8_t { Eeprom, Tables, Picture };
inline constexpr DataHolder kDataHolders[] = {DataHolder::Eeprom, DataHolder::Tables, DataHolder::Picture};

// What is about to replace the data, for the words of the question.
enum class Replacing : std::uint8_t { Close, Load, Receive };

struct UnsavedWorkDeps {
  EepromEditor& eeprom_editor;
  TuningTables& tables;
  TuningTab& tuning_tab;
  CaptureState& capture;
};

class UnsavedWork {
 public:
  explicit UnsavedWork(UnsavedWorkDeps deps) : d_(deps) {}

  bool Dirty(DataHolder holder) const;
  std::vector<DataHolder> DirtyHolders() const;
  // The holder a JTAG receive of source replaces; none for a receive into a file.
  static std::optional<DataHolder> ReplacedBy(JtagSource source);

  // Saves the holder with its page's "Guardar como..." (the save dialog asks where); true when
  // nothing of it is left unsaved afterwards (false: cancelled, or the write failed).
  bool Save(DataHolder holder);

  // "Hay cambios sin guardar ni enviar en la imagen de la EEPROM..." for the holders, before what.
  static Message Question(const std::vector<DataHolder>& holders, Replacing what);
  static Message Name(DataHolder holder);

  // Tells changed when a holder's state flipped; the session calls it after anything that may
  // have changed one.
  void Refresh();
  // A holder's state flipped.
  Signal<> changed;

 private:
  UnsavedWorkDeps d_;
  bool last_[3] = {false, false, false};
};

}  // namespace tevarro
