// SPDX-License-Identifier: GPL-3.0-or-later
// The tuning tab's editing operations in any order, with whatever text the clipboard holds:
// no operation may leave the tables out of their slots or a transponder reference dangling
// into memory.
// The tables and the clipboard live from input to input, so nearly every input leaves a different
// number of blocks allocated, and libFuzzer would search the whole heap for leaks after each
// one (a tenth of the speed). Leaks of the table code are caught by the sanitized unit tests.
// libFuzzer options: -detect_leaks=0
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/demo_tables.h"
#include "small_tables.h"
#include "tuning/tuning_tables.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool More() const { return at < size; }
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Slot(int count) {
    const int high = Byte();
    return 1 + (high * 256 + Byte()) % count;
  }
  // Text up to the next NUL byte.
  std::string Text() {
    std::string text;
    while (at < size && data[at] != 0) text += static_cast<char>(data[at++]);
    if (at < size) ++at;
    return text;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tevarro::TableKind;
  static tevarro::fuzz::SmallTables small;
  static tevarro::SilentDialogs& dialogs = small.dialogs;
  static const std::vector<std::uint8_t> demo = tevarro::sim::DemoFlashTableImage();
  static tevarro::TuningTables& tables = *small.tables;
  // Every input starts from the demonstration tables, parsed once and put back through the
  // clipboard (parsing the image for every input would dominate the run).
  static const bool parsed = [] {
    tables.image.Assign(demo);
    return tables.ParseFlashTables(tables.image.Bytes(), false) == tevarro::kParseOk;
  }();
  static const std::string channels = tables.ClipboardTableText(TableKind::Channels, 1, tables.ChannelSlotCount());
  static const std::string transponders =
      tables.ClipboardTableText(TableKind::Transponders, 1, tables.TransponderSlotCount());
  if (!parsed) return 0;
  dialogs.clipboard = channels;
  tables.PasteChannels(1);
  dialogs.clipboard = transponders;
  tables.PasteTransponders(1);

  Reader in{data, size};
  for (int ops = 0; in.More() && ops < 64; ++ops) {
    const std::uint8_t op = in.Byte();
    const TableKind kind = (op & 0x80) ? TableKind::Transponders : TableKind::Channels;
    const int count = tables.SlotCount(kind);
    int first = in.Slot(count);
    int last = in.Slot(count);
    if (first > last) std::swap(first, last);
    switch (op & 0x0F) {
      case 0:
        if (kind == TableKind::Channels) tables.MoveChannels(first, last, in.Slot(count));
        else tables.MoveTransponders(first, last, in.Slot(count));
        break;
      case 1:
        if (kind == TableKind::Channels) tables.DeleteChannels(first, last);
        else tables.DeleteTransponders(first, last);
        break;
      case 2: tables.CopyRows(kind, first, last); break;
      case 3: tables.CutRows(kind, first, last); break;
      case 4:
        if (kind == TableKind::Channels) tables.PasteChannels(first);
        else tables.PasteTransponders(first);
        break;
      case 5:
        if (kind == TableKind::Channels) tables.ChannelRowDragged(first, last);
        else tables.TransponderRowDragged(last, first);
        break;
      case 6: tables.SetStatusFlag(static_cast<std::uint8_t>(1u << (in.Byte() % 4)), in.Byte() & 1, first, last); break;
      case 7: tables.SetEncryption(in.Byte() % 8, first, last); break;
      case 8:
        // Text from elsewhere on the clipboard, then pasted.
        dialogs.clipboard = in.Text();
        (void)tables.ClassifyClipboard();
        if (kind == TableKind::Channels) tables.PasteChannels(first);
        else tables.PasteTransponders(first);
        break;
      case 9: {
        const std::string text = in.Text();
        if (kind == TableKind::Channels) tables.SetChannelField(first, in.Byte() % tevarro::kFieldCount, text);
        else tables.SetTransponderField(first, in.Byte() % tevarro::kFieldCount, text);
        if (kind == TableKind::Channels) tables.RecolourChannel(first);
        break;
      }
      default:
        (void)tables.ClipboardTableText(kind, first, last);
        break;
    }
  }
  return 0;
}
