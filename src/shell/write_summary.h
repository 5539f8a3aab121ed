// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a write to the decoder is about to do, in the words of the confirmation asked before it:
// the memory it goes to, the address range, the byte count and where the bytes come from. Every
// write (EEPROM over the serial link or JTAG, a JTAG send to RAM or flash, the firmware upload,
// a restore) builds one, so that all of them ask the same question in the same shape.
#include <cstdint>
#include <string>

#include "shell/message.h"

namespace tevarro {

enum class WriteSource : std::uint8_t {
  File,             // a file, named in source_file
  EditedHere,       // what the window holds, changed since it was read or loaded
  ReadFromDecoder,  // what the window holds, as it was read from the decoder
  ChannelList,      // the tuning page's tables, rebuilt for the send
};

struct WriteSummary {
  Message target;  // the memory, in the words of WriteTarget...
  std::uint64_t first_address = 0;
  std::uint64_t byte_count = 0;
  int address_digits = 8;  // 3 for the EEPROM
  // The write's start is not known (a loader command without an address): no range is named.
  bool address_known = true;
  WriteSource source = WriteSource::EditedHere;
  std::string source_file;
  // What happens first or besides (the backup read before an EEPROM write); may be empty.
  Message note;
};

// The confirmation's text: target, range, count and source, then the note.
Message WriteConfirmationText(const WriteSummary& summary);

}  // namespace tevarro
