// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/write_summary.h"

#include "shell/hex.h"
#include "shell/safe_file.h"

namespace tevarro {

namespace {

// Builds the confirmation question for a write from a WriteSummary. SourceText words the origin of
// the bytes, and WriteConfirmationText nests that message in the source line, below target, range
// and count.
Message SourceText(const WriteSummary& s) {
  switch (s.source) {
    case WriteSource::File: return Message(OwnText::WriteSourceFile, {PrintablePath(s.source_file)});
    case WriteSource::ReadFromDecoder: return Message(OwnText::WriteSourceRead);
    case WriteSource::ChannelList: return Message(OwnText::WriteSourceChannelList);
    case WriteSource::EditedHere: break;
  }
  // EditedHere arrives here through its break, and so would a value outside the enum.
  return Message(OwnText::WriteSourceEdited);
}

}  // namespace

Message WriteConfirmationText(const WriteSummary& s) {
  const int digits = s.address_digits;
  std::string first = "?";
  std::string last = "?";
  if (s.address_known) {
    // Both ends are inclusive: 16 bytes from 0x100 end at 0x10F, hence the minus one below.
    first = IntToHex(s.first_address, digits);
    // An empty write names its start twice rather than an address before it.
    last = IntToHex(s.byte_count == 0 ? s.first_address : s.first_address + s.byte_count - 1, digits);
  }
  const std::string count = std::to_string(s.byte_count) + " (0x" + IntToHex(s.byte_count, 1) + ")";
  Message text = Message(OwnText::WriteConfirm) + "\n\n" + Message(OwnText::WriteConfirmTarget, {s.target}) + "\n" +
                 Message(OwnText::WriteConfirmRange, {first, last}) + "\n" +
                 Message(OwnText::WriteConfirmCount, {count}) + "\n" + Message(OwnText::WriteConfirmSource, {SourceText(s)});
  // The blank line belongs to the note, so without one the text ends at the source.
  if (!s.note.empty()) text += Message::Raw("\n\n") + s.note;
  return text;
}

}  // namespace tevarro
