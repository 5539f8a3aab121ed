// SPDX-License-Identifier: GPL-3.0-or-later
// Copying and pasting table rows through the system clipboard as tab-separated text: per slot the
// slot number, a TAB, each of the ten fields followed by a TAB, then CR LF.
#include <algorithm>

#include "tuning/tuning_tables.h"

namespace tevarro {

namespace {

// The platform reads the clipboard into a 65,535-byte buffer: at most 65,534 characters.
constexpr std::size_t kClipboardCharacters = 65534;

std::string FirstCharacters(const std::string& utf8, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (chars == count) return utf8.substr(0, i);
      ++chars;
    }
  }
  return utf8;
}

// The pasted lines: the text split at CR LF, as many as it has CR characters.
std::vector<std::string> PastedLines(const std::string& text) {
  std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (lines.size() < count && start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The cells of a line: each cell ends at a TAB, and the last one at the end of the line.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t tab = line.find('\t', start);
    if (tab == std::string::npos) {
      cells.push_back(line.substr(start));
      break;
    }
    cells.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  return cells;
}

}  // namespace

std::string TuningTables::ClipboardTableText(TableKind kind, int first, int last) const {
  std::string text;
  first = std::max(first, 1);
  last = std::min(last, SlotCount(kind));
  for (int s = first; s <= last; ++s) {
    text += std::to_string(s);
    text += '\t';
    for (const auto& field : Row(kind, s).fields) {
      text += field;
      text += '\t';
    }
    text += "\r\n";
  }
  return text;
}

void TuningTables::CopyRows(TableKind kind, int first, int last) {
  dialogs_.SetClipboardText(ClipboardTableText(kind, first, last));
}

void TuningTables::CutRows(TableKind kind, int first, int last) {
  CopyRows(kind, first, last);
  if (kind == TableKind::Channels) DeleteChannels(first, last);
  else DeleteTransponders(first, last);
}

std::string TuningTables::ClipboardContents() const {
  return FirstCharacters(dialogs_.ClipboardText(), kClipboardCharacters);
}

ClipboardRows TuningTables::ClassifyClipboard() const {
  std::string text = ClipboardContents();
  std::size_t tabs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\t'));
  if (tabs == 0 || tabs % 11 != 0) return ClipboardRows::None;
  // The eighth cell is the 22KHz field ("On"/"Off") of a transponder, a number for a channel.
  std::size_t pos = 0;
  for (int i = 0; i < 7; ++i) pos = text.find('\t', pos) + 1;
  return pos < text.size() && text[pos] == 'O' ? ClipboardRows::Transponders : ClipboardRows::Channels;
}

void TuningTables::PasteLines(TableKind kind, int at, const std::vector<std::string>& lines) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    int slot = at + static_cast<int>(k);
    if (slot > SlotCount(kind)) break;
    auto cells = Cells(lines[k]);
    auto& row = MutableRow(kind, slot);
    // Cell 0 is the slot number, renumbered anyway; a short line leaves the remaining fields.
    for (std::size_t c = 1; c < cells.size() && c <= kFieldCount; ++c) row.fields[c - 1] = std::move(cells[c]);
  }
}

void TuningTables::PasteChannels(int at) {
  if (ClassifyClipboard() != ClipboardRows::Channels || at < 1 || at > ChannelSlotCount()) {
    RecolourChannelRows();
    return;
  }
  auto lines = PastedLines(ClipboardContents());
  const int length = static_cast<int>(lines.size());
  // Make room; the slots pushed past the end are lost.
  for (int s = ChannelSlotCount(); s >= at + length; --s)
    channels_[static_cast<std::size_t>(s - 1)] = channels_[static_cast<std::size_t>(s - length - 1)];
  PasteLines(TableKind::Channels, at, lines);
  RecolourChannelRows();
}

void TuningTables::PasteTransponders(int at) {
  if (ClassifyClipboard() != ClipboardRows::Transponders || at < 1 || at > TransponderSlotCount()) return;
  auto lines = PastedLines(ClipboardContents());
  const int length = static_cast<int>(lines.size());
  const int free_slot = FirstFreeTransponderSlot();
  // Make room inside the used area only; walking downwards moves each channel once.
  for (int s = std::min(free_slot - 1 + length, TransponderSlotCount()); s >= at + length; --s) {
    transponders_[static_cast<std::size_t>(s - 1)] = transponders_[static_cast<std::size_t>(s - length - 1)];
    for (auto& row : channels_) {
      auto t = ParseDecimal(row.fields[kChannelTrsp]);
      if (t && *t == s - length) row.fields[kChannelTrsp] = std::to_string(s);
    }
  }
  PasteLines(TableKind::Transponders, at, lines);
  AllChanged(TableKind::Transponders);
  AllChanged(TableKind::Channels);
}

}  // namespace tevarro
