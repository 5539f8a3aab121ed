// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the JTAG transfers hand to the other pages and take from them, through the pages' own
// paths: a received table image is taken as "Leer archivo..." takes a file, a frame is decoded as
// a frame file is, the EEPROM bytes fill the grid as a read does.
#include "capture/capture_state.h"
#include "eeprom/eeprom_editor.h"
#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_guarded_write.h"
#include "eeprom/eeprom_image.h"
#include "jtag/received_data.h"
#include "tuning/tuning_tab.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

class JtagHandOver final : public ReceivedData, public SendData {
 public:
  JtagHandOver(TuningTables& tables, TuningTab& tuning_tab, CaptureState& capture, EepromImage& eeprom,
               EepromFields& fields)
      : tables_(tables), tuning_tab_(tuning_tab), capture_(capture), eeprom_(eeprom), fields_(fields) {}

  std::optional<Message> TakeTableImage(std::span<const std::uint8_t> bytes, bool ram_table) override;
  void TakeFrame(std::span<const std::uint8_t> bytes) override;
  void TakeEeprom(std::span<const std::uint8_t> bytes, std::uint32_t offset) override;

  Table LoadedTable() const override;
  std::vector<std::uint8_t> FlashTableImage() override;
  std::vector<std::uint8_t> RamTableRecords(std::size_t count) override;
  std::vector<std::uint8_t> EepromBytes() const override;
  WriteSource EepromSource(std::string& file) const override;
  bool KeepEepromBackup(std::span<const std::uint8_t> bytes, Message& said) override;
  std::string EepromBackupsFolder() const override { return backups_ != nullptr ? backups_->backups_dir() : ""; }
  // Where a JTAG EEPROM write keeps the decoder's EEPROM first (none: nothing is kept).
  void SetEepromBackups(EepromGuardedWrite* backups) { backups_ = backups; }

  // The editor whose marks a received or sent EEPROM clears (none: the marks stay).
  void SetEepromEditor(EepromEditor* editor) { editor_ = editor; }
  // The bytes from offset were written to the decoder's EEPROM.
  void EepromSent(std::uint32_t offset, std::uint64_t count);

 private:
  EepromEditor* editor_ = nullptr;
  EepromGuardedWrite* backups_ = nullptr;
  TuningTables& tables_;
  TuningTab& tuning_tab_;
  CaptureState& capture_;
  EepromImage& eeprom_;
  EepromFields& fields_;
};

}  // namespace tevarro
