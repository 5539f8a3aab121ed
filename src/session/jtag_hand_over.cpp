// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/jtag_hand_over.h"

#include <algorithm>

#include "shell/safe_file.h"

namespace tevarro {

// Passes data between the JTAG transfers and the tuning, capture and EEPROM objects, which it
// refers to but does not own. Received bytes go in through those objects' own methods, and data to
// send comes out as separate vectors. The EEPROM editor and the backup keeper are optional, and
// without them the calls do less or use the base class's answer.
std::optional<Message> JtagHandOver::TakeTableImage(std::span<const std::uint8_t> bytes, bool ram_table) {
  auto refusal = tuning_tab_.TakeTableImage(bytes, ram_table);
  // Emitted after a refusal too, so listeners refresh in either case.
  tuning_tab_.files_changed.Emit();
  return refusal;
}

void JtagHandOver::TakeFrame(std::span<const std::uint8_t> bytes) { capture_.DecodeFrame(bytes.data(), bytes.size()); }

void JtagHandOver::TakeEeprom(std::span<const std::uint8_t> bytes, std::uint32_t offset) {
  const auto count = std::min<std::size_t>(bytes.size(), EepromImage::kSize);
  eeprom_.FillEepromGrid(bytes.data(), static_cast<int>(offset), static_cast<int>(count));
  // Decoding follows the fill so that the fields show the new bytes.
  fields_.DecodeEepromFields();
  if (editor_ != nullptr) editor_->TakenFromDecoder(static_cast<int>(offset), static_cast<int>(count));
}

WriteSource JtagHandOver::EepromSource(std::string& file) const {
  if (editor_ != nullptr) return editor_->Source(file);
  return SendData::EepromSource(file);
}

bool JtagHandOver::KeepEepromBackup(std::span<const std::uint8_t> bytes, Message& said) {
  // The qualified name reaches the base version; a plain call would recurse.
  if (backups_ == nullptr) return SendData::KeepEepromBackup(bytes, said);
  Message error;
  if (!backups_->KeepBackup(bytes, error)) {
    said = Message(OwnText::EepromBackupSaveFailed, {PrintablePath(backups_->backup_path()), error});
    return false;
  }
  said = Message(OwnText::EepromBackupSaved, {PrintablePath(backups_->backup_path())});
  return true;
}

void JtagHandOver::EepromSent(std::uint32_t offset, std::uint64_t count) {
  if (editor_ != nullptr) editor_->TakenFromDecoder(static_cast<int>(offset), static_cast<int>(count));
}

SendData::Table JtagHandOver::LoadedTable() const {
  if (!tables_.image.TableImageLoaded) return Table::None;
  return tables_.image.RamTableMode ? Table::Ram : Table::Flash;
}

std::vector<std::uint8_t> JtagHandOver::FlashTableImage() {
  // Must precede Bytes(), which would otherwise return the image as it was before the build.
  tables_.BuildFlashImage();
  const auto bytes = tables_.image.Bytes();
  return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> JtagHandOver::RamTableRecords(std::size_t count) {
  std::vector<std::uint8_t> buffer(count, 0);
  tables_.WriteChannelRecords(buffer, 0);
  return buffer;
}

std::vector<std::uint8_t> JtagHandOver::EepromBytes() const {
  const auto bytes = eeprom_.EepromBytes();
  return {bytes.begin(), bytes.end()};
}

}  // namespace tevarro
