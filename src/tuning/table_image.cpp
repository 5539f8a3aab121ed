// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the tables out of an image and rebuilding the image from them.
#include <algorithm>
#include <cstring>

#include "shell/hex.h"
#include "shell/own_texts.h"
#include "shell/safe_file.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

namespace {

constexpr int kPositionChoices = 32;  // "00000" .. "1F0000"

// The "Posición" choice that names a section base; -1 when no choice can express it.
int ChoiceOfBase(std::uint64_t base) {
  std::uint64_t index = base / kSectionSize;
  return base % kSectionSize == 0 && index < kPositionChoices ? static_cast<int>(index) : -1;
}

// The table the user (or the single candidate) picks; -1 when there is none.
std::int64_t ChooseTable(const std::vector<SectionChoice>& rows, Decisions* chooser) {
  if (rows.empty()) return -1;
  std::size_t chosen = 0;
  if (rows.size() > 1 && chooser) chosen = chooser->ChooseSection(rows);
  if (chosen >= rows.size()) chosen = 0;
  return HexToInt64(rows[chosen].position_text);
}

// The bytes a table occupies that the rebuild must never zero: from its signature (from its
// lead-in when it starts a section) to the end of its records.
struct ByteRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};
ByteRange TableRange(const TablePosition& p, std::size_t record_size, int slots) {
  std::uint64_t begin = p.Value() + (p.offset != 0 ? kLeadInSize : 0);
  return {begin, p.Value() + kTableHeaderSize + record_size * static_cast<std::uint64_t>(slots)};
}

}  // namespace

int TuningTables::ParseFlashTables(std::span<const std::uint8_t> bytes, bool append) {
  SyncSlotCounts();
  image.RamTableMode = false;
  // Both lists are made, and the chooser may be asked for either, even when the other is missing.
  std::int64_t tcs = ChooseTable(ListTables(bytes, kChannelSignature), decisions);
  std::int64_t tpt = ChooseTable(ListTables(bytes, kTransponderSignature), decisions);
  if (tcs < 0) return kNoChannelTable;
  if (tpt < 0) return kNoTransponderTable;

  image.TableImageLoaded = true;
  channel_position = TablePosition::Of(static_cast<std::uint64_t>(tcs));
  transponder_position = TablePosition::Of(static_cast<std::uint64_t>(tpt));
  channel_position_text = ParsedPositionText(channel_position);
  transponder_position_text = ParsedPositionText(transponder_position);
  settings_.TCS = ChoiceOfBase(channel_position.base);
  settings_.TPT = ChoiceOfBase(transponder_position.base);

  int f = append ? FirstFreeTransponderSlot() : 0;
  // Transponders first, so that each channel's SAT can be looked up.
  ReadTransponderRecords(transponder_position.Value() + kTableHeaderSize, bytes, append);
  ReadChannelRecords(channel_position.Value() + kTableHeaderSize, bytes, append, f);
  image.RamTableMode = false;
  state_changed.Emit();
  return kParseOk;
}

void TuningTables::ParseRamTable() {
  SyncSlotCounts();
  image.RamTableMode = true;
  image.TableImageLoaded = true;
  ReadChannelRecords(0, image.Bytes(), false, 0);
  channel_position_text = "RAM";
  transponder_position_text.clear();
  state_changed.Emit();
}

void TuningTables::ReadTransponderRecords(std::uint64_t offset, std::span<const std::uint8_t> bytes, bool append) {
  const int start = append ? FirstFreeTransponderSlot() : 1;
  const FieldContext context = Context();
  std::uint8_t record[kTransponderRecordSize];
  for (int s = start; s <= TransponderSlotCount(); ++s) {
    ReadBytesAt(bytes, offset + static_cast<std::uint64_t>(s - start) * kTransponderRecordSize, record, sizeof record);
    MutableRow(TableKind::Transponders, s).fields = ReadTransponderFields(record, context);
  }
  shown_rates_ = settings_.SymbolRateTable;
  AllChanged(TableKind::Transponders);
}

void TuningTables::ReadChannelRecords(std::uint64_t offset, std::span<const std::uint8_t> bytes, bool append,
                                      int first_transponder_slot) {
  const int start = append ? FirstFreeChannelSlot() : 1;
  std::uint8_t record[kChannelRecordSize];
  for (int s = start; s <= ChannelSlotCount(); ++s) {
    ReadBytesAt(bytes, offset + static_cast<std::uint64_t>(s - start) * kChannelRecordSize, record, sizeof record);
    auto& row = MutableRow(TableKind::Channels, s);
    row.fields = ReadChannelFields(record);
    // Appended channels point at the appended transponders, which were placed from slot f on.
    if (append && record[17] != 0) row.fields[kChannelTrsp] = std::to_string(record[17] + first_transponder_slot - 1);
    if (image.RamTableMode) {
      row.fields[kChannelSat].clear();
    } else {
      auto t = ChannelTransponder(s);
      row.fields[kChannelSat] = t >= 1 && t <= TransponderSlotCount()
                                    ? Transponder(static_cast<int>(t)).fields[kTransponderSat]
                                    : settings_.SatA;
    }
    row.colour = ChannelRowColour(row.fields[kVpid], row.fields[kApid]);
  }
  AllChanged(TableKind::Channels);
}

void TuningTables::WriteChannelRecords(std::span<std::uint8_t> buffer, std::uint64_t offset) const {
  for (int s = 1; s <= ChannelSlotCount(); ++s) {
    std::uint64_t o = offset + static_cast<std::uint64_t>(s - 1) * kChannelRecordSize;
    if (!FitsAt(buffer, o, kChannelRecordSize)) break;
    WriteChannelFields(Channel(s).fields, buffer.data() + o);
  }
}

void TuningTables::WriteTransponderRecords(std::span<std::uint8_t> buffer, std::uint64_t offset) const {
  const FieldContext context = Context();
  for (int s = 1; s <= TransponderSlotCount(); ++s) {
    std::uint64_t o = offset + static_cast<std::uint64_t>(s - 1) * kTransponderRecordSize;
    if (!FitsAt(buffer, o, kTransponderRecordSize)) break;
    WriteTransponderFields(Transponder(s).fields, buffer.data() + o, context);
  }
}

std::uint64_t TuningTables::PositionChoice(int index) const {
  if (index < 0 || index >= kPositionChoices) return UINT64_MAX;
  return static_cast<std::uint64_t>(index) * kSectionSize;
}

void TuningTables::MoveTableForRebuild(std::vector<std::uint8_t>& work, TablePosition& position, std::string& text,
                                       int choice) {
  const std::uint64_t target = PositionChoice(choice);
  // A table whose section no choice expresses stays where it is; so does one whose chosen
  // section lies beyond the end of the image, where its header could not be written.
  if (target == UINT64_MAX || target == position.base) return;
  std::span<std::uint8_t> out(work.data(), static_cast<std::size_t>(image.length));
  if (!FitsAt(out, target, kTableHeaderSize)) return;
  std::uint8_t header[kTableHeaderSize];
  ReadBytesAt(image.Bytes(), position.Value(), header, sizeof header);
  std::memcpy(out.data() + target, header, sizeof header);
  if (position.offset != 0) {
    out[target] = 0x20;
    std::memset(out.data() + target + 1, 0, kLeadInSize - 1);
  }
  position = {target, 0};
  text = SectionPositionText(target);
}

void TuningTables::EraseStaleTables(std::string_view signature, const TablePosition& keep, std::size_t count) {
  auto bytes = image.MutableBytes();
  const ByteRange protect[2] = {TableRange(channel_position, kChannelRecordSize, ChannelSlotCount()),
                                TableRange(transponder_position, kTransponderRecordSize, TransponderSlotCount())};
  // The search restarts at every section base from 0 on, so an image finds the same tables in the
  // same order whichever program wrote it (file compatibility); the answers are cached so that a large image is not scanned once per section. Zeroing only ever
  // removes matches, so a cached answer stays right for any later start up to it.
  std::int64_t cached = -1;
  std::uint64_t cached_from = UINT64_MAX;
  auto find = [&](std::uint64_t from) -> std::int64_t {
    if (cached_from != UINT64_MAX && from >= cached_from) {
      if (cached < 0) return -1;
      if (from <= static_cast<std::uint64_t>(cached)) {
        auto p = static_cast<std::uint64_t>(cached);
        if (std::memcmp(bytes.data() + p + 32, signature.data(), 3) == 0 &&
            std::memcmp(bytes.data() + p + 48, signature.data(), 3) == 0)
          return cached;
        from = p + 1;
      }
    }
    cached_from = from;
    cached = FindTableSignature(bytes, signature, from);
    return cached;
  };

  std::uint64_t w = 0;
  for (std::int64_t p = find(w); p != -1; p = find(w)) {
    auto at = static_cast<std::uint64_t>(p);
    if (at != keep.Value()) {
      std::uint64_t begin = at % kSectionSize == 0 ? at : at + kLeadInSize;
      std::uint64_t end = std::min<std::uint64_t>(begin + count, bytes.size());
      for (std::uint64_t i = begin; i < end; ++i) {
        // Never zero the tables just written: a stale table may lie just before a current one.
        bool kept = false;
        for (const auto& r : protect)
          if (i >= r.begin && i < r.end) kept = true;
        if (!kept) bytes[i] = 0;
      }
    }
    w += kSectionSize;
  }
}

bool TuningTables::BuildFlashImage() {
  if (!image.TableImageLoaded || image.RamTableMode) return false;
  std::vector<std::uint8_t> work = image.buffer;
  MoveTableForRebuild(work, channel_position, channel_position_text, settings_.TCS);
  MoveTableForRebuild(work, transponder_position, transponder_position_text, settings_.TPT);
  std::span<std::uint8_t> out(work.data(), static_cast<std::size_t>(image.length));
  WriteChannelRecords(out, channel_position.Value() + kTableHeaderSize);
  WriteTransponderRecords(out, transponder_position.Value() + kTableHeaderSize);
  image.buffer = std::move(work);
  EraseStaleTables(kTransponderSignature, transponder_position, kStaleTransponderTableBytes);
  EraseStaleTables(kChannelSignature, channel_position, kStaleChannelTableBytes);
  state_changed.Emit();
  return true;
}

bool TuningTables::SaveTableImage(const std::string& path, Message& error) {
  if (!image.TableImageLoaded) {
    error = Message(OwnText::NoTableImage);
    return false;
  }
  if (image.RamTableMode) {
    // Every byte after the last record becomes 0.
    std::vector<std::uint8_t> fresh(image.buffer.size(), 0);
    WriteChannelRecords(std::span<std::uint8_t>(fresh.data(), static_cast<std::size_t>(image.length)), 0);
    image.buffer = std::move(fresh);
  } else {
    BuildFlashImage();
  }
  auto bytes = image.Bytes();
  return WriteFileSafely(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

int TuningTables::AppendTables(std::span<const std::uint8_t> file_bytes) {
  const TablePosition tcs = channel_position, tpt = transponder_position;
  int result = ParseFlashTables(file_bytes, true);
  // The image is untouched, so a following save writes the tables back where they were.
  channel_position = tcs;
  transponder_position = tpt;
  settings_.TCS = ChoiceOfBase(tcs.base);
  settings_.TPT = ChoiceOfBase(tpt.base);
  channel_position_text = AppendedPositionText(tcs.base);
  transponder_position_text = AppendedPositionText(tpt.base);
  state_changed.Emit();
  return result;
}

}  // namespace tevarro
