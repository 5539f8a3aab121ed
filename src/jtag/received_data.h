// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the JTAG transfers hand over to the other pages, and what they take from them. The session
// implements both with the paths the pages' own commands take (a received table image is taken
// as a table file is loaded), so the JTAG layer knows nothing of the tables, the picture or the
// EEPROM editor.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/message.h"
#include "shell/write_summary.h"

namespace tevarro {

class ReceivedData {
 public:
  virtual ~ReceivedData() = default;
  // A table image read from the decoder, taken as a table file is: MemoryImage replaced, parsed
  // as a RAM table or as flash tables, a new editing history. The reason when the image holds no
  // table (nothing is kept then).
  virtual std::optional<Message> TakeTableImage(std::span<const std::uint8_t> bytes, bool ram_table) = 0;
  // A frame buffer, decoded into the picture.
  virtual void TakeFrame(std::span<const std::uint8_t> bytes) = 0;
  // EEPROM bytes from offset (those past the EEPROM's end are dropped), the fields decoded again.
  virtual void TakeEeprom(std::span<const std::uint8_t> bytes, std::uint32_t offset) = 0;
};

class SendData {
 public:
  enum class Table : std::uint8_t { None, Ram, Flash };
  virtual ~SendData() = default;
  // Which table image the tuning page holds.
  virtual Table LoadedTable() const = 0;
  // The flash table image rebuilt from the tables (MemoryImage's length bytes).
  virtual std::vector<std::uint8_t> FlashTableImage() = 0;
  // The RAM table: the channel records written into count zeroed bytes.
  virtual std::vector<std::uint8_t> RamTableRecords(std::size_t count) = 0;
  // The 2048 bytes of the EEPROM page.
  virtual std::vector<std::uint8_t> EepromBytes() const = 0;
  // Where the EEPROM page's bytes come from, as a send's confirmation names it (file: its path).
  virtual WriteSource EepromSource(std::string& file) const {
    file.clear();
    return WriteSource::EditedHere;
  }
  // Keeps the decoder's EEPROM, read before an EEPROM write overwrites it; said is the log line
  // that names the file, or the reason it could not be kept (the write must not start then). A
  // host that keeps no backups keeps nothing and says nothing.
  // The folder KeepEepromBackup keeps the files in; empty when it keeps none.
  virtual std::string EepromBackupsFolder() const { return {}; }
  virtual bool KeepEepromBackup(std::span<const std::uint8_t> bytes, Message& said) {
    (void)bytes;
    said = Message();
    return true;
  }
};

}  // namespace tevarro
