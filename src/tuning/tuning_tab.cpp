// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/tuning_tab.h"

#include <algorithm>

#include "shell/catalogue_keys.h"
#include "shell/hex.h"
#include "shell/input_filters.h"
#include "shell/safe_file.h"
#include "tuning/table_export.h"

namespace tevarro {

std::string FrequencyPlusLnbText(std::string_view frec, std::int64_t lnb_mhz, char decimal_separator) {
  auto v = ParseFloatText(frec, decimal_separator);
  if (!v) return {};
  return GeneralFloatText(*v + 1000.0 * static_cast<double>(lnb_mhz), decimal_separator);
}

TuningTab::TuningTab(TuningTables& tables, Settings& settings, const MessageCatalogue& catalogue,
                     DialogHost& dialogs, SharedFileDialogs& file_dialogs, WorkTabs& work_tabs)
    : tables_(tables),
      settings_(settings),
      catalogue_(catalogue),
      dialogs_(dialogs),
      file_dialogs_(file_dialogs),
      work_tabs_(work_tabs) {}

bool TuningTab::ReadFile(const std::string& path, std::string& bytes) {
  std::string error;
  ReadFailure failure = ReadFailure::None;
  if (ReadWholeFile(path, bytes, error, kMaxTableImageBytes, &failure)) return true;
  // The file-in-use text covers a file that cannot be opened; the rest need their own words.
  dialogs_.ShowError(failure == ReadFailure::CannotOpen ? catalogue_.Text(msg::kFileInUse) : error);
  return false;
}

void TuningTab::ReadFileCommand() {
  auto choice = file_dialogs_.Open(catalogue_.Text(msg::kTableImageFilter), kLoadFlashFilter);
  if (choice) LoadFile(choice->path, choice->filter_index);
}

bool TuningTab::LoadFile(const std::string& path, int filter_index) {
  work_tabs_.DisableWorkTabs();
  std::string bytes;
  if (ReadFile(path, bytes)) {
    // The previous image and tables stay until the new file has been read whole.
    tables_.image.Assign(bytes);
    tables_.image.TableImageLoaded = true;
    if (filter_index == kLoadRamFilter) {
      tables_.ParseRamTable();
    } else {
      int result = tables_.ParseFlashTables(tables_.image.Bytes(), false);
      if (result != kParseOk) {
        dialogs_.ShowError(catalogue_.Text(result == kNoTransponderTable ? msg::kNoTransponderTable : msg::kNoChannelTable));
        tables_.EmptyTables();
      }
    }
  }
  work_tabs_.EnableWorkTabs();
  files_changed.Emit();
  return tables_.image.TableImageLoaded;
}

void TuningTab::AppendFileCommand() {
  auto choice = file_dialogs_.Open(catalogue_.Text(msg::kTableAppendFilter), 1);
  if (choice) AppendFile(choice->path);
}

int TuningTab::AppendFile(const std::string& path) {
  work_tabs_.DisableWorkTabs();
  int result = -1;
  std::string bytes;
  if (ReadFile(path, bytes)) {
    result = tables_.AppendTables(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (result != kParseOk)
      dialogs_.ShowError(catalogue_.Text(result == kNoTransponderTable ? msg::kNoTransponderTable : msg::kNoChannelTable));
  }
  work_tabs_.EnableWorkTabs();
  files_changed.Emit();
  return result;
}

void TuningTab::SaveCommand(TableKind shown) {
  // The save dialog is shared with the other tabs: this command preselects no filter.
  auto choice = file_dialogs_.Save(catalogue_.Text(msg::kTableSaveFilter), "", 0);
  if (choice) SaveFile(choice->path, choice->filter_index, shown);
}

bool TuningTab::SaveFile(const std::string& path, int filter_index, TableKind shown) {
  work_tabs_.DisableWorkTabs();
  std::string error;
  bool ok;
  if (filter_index == kSaveTextFilter)
    ok = WriteFileSafely(path, ExportGridText(tables_, shown, catalogue_), error);
  else if (filter_index == kSaveHtmlFilter)
    ok = WriteFileSafely(path, ExportGridHtml(tables_, shown, catalogue_), error);
  else
    ok = tables_.SaveTableImage(path, error);
  // A file that cannot be written is reported rather than passed over in silence.
  if (!ok) dialogs_.ShowError(error);
  work_tabs_.EnableWorkTabs();
  return ok;
}

TuningCommandStates TuningTab::States(TableKind shown) const {
  TuningCommandStates s;
  const auto& image = tables_.image;
  if (!image.TableImageLoaded) return s;
  const bool ram = image.RamTableMode;
  if (ram) shown = TableKind::Channels;
  s.save = s.move = s.erase = s.edit = s.copy = s.cut = s.status_box = true;
  s.append = !ram;
  s.transponder_page = !ram;
  s.force_channel_page = ram;
  s.search = shown == TableKind::Channels;
  auto rows = tables_.ClassifyClipboard();
  s.paste = (shown == TableKind::Channels && rows == ClipboardRows::Channels) ||
            (shown == TableKind::Transponders && rows == ClipboardRows::Transponders);
  return s;
}

std::int64_t TuningTab::LnbMHz(std::string_view tone_text) const {
  const bool high = tone_text == "On";
  auto v = ParseDecimal(high ? settings_.LnbHigh : settings_.LnbLow);
  return v ? *v : (high ? 10600 : 9750);
}

TransponderSummary TuningTab::SummaryFor(int slot) const {
  TransponderSummary s;
  if (tables_.image.RamTableMode || slot < 1 || slot > tables_.ChannelSlotCount()) return s;
  const auto& channel = tables_.Channel(slot).fields;
  auto t = ParseDecimal(channel[kChannelTrsp]);
  if (!t || *t < 1 || *t > tables_.TransponderSlotCount()) return s;
  const auto& tp = tables_.Transponder(static_cast<int>(*t)).fields;
  s.blank = false;
  s.satellite = channel[kChannelSat];
  s.frequency = FrequencyPlusLnbText(tp[kFrec], LnbMHz(tp[kTone22k]), tables_.decimal_separator);
  s.polarity = tp[kPol];
  s.fec = tp[kFec];
  s.symbol_rate = tp[kSr];
  s.channels = tp[kCan];
  s.band = tp[kBanda];
  s.number = channel[kChannelTrsp];
  return s;
}

StatusBoxState TuningTab::StatusFor(int slot) const {
  StatusBoxState s;
  if (slot < 1 || slot > tables_.ChannelSlotCount()) return s;
  std::int64_t v = HexToInt64(tables_.Channel(slot).fields[kSta]) & 0xFF;
  s.parental = v & kStatusParental;
  s.favourite = v & kStatusFavourite;
  s.active = v & kStatusActive;
  s.unknown = v & kStatusUnknown;
  s.encryption_choice = EncryptionChoiceOf(static_cast<int>(v >> 4));
  return s;
}

std::string TuningTab::EditDestination(std::string_view old_text, std::string_view new_text) const {
  std::string digits = FilterDigitText(new_text, "");
  if (digits.empty()) return "1";
  // Like a field's maximum length: typing beyond it is refused.
  if (digits.size() > static_cast<std::size_t>(DestinationMaxLength()) && digits.size() > old_text.size())
    return std::string(old_text);
  return digits;
}

std::string TuningTab::LeaveDestination(std::string_view text, TableKind shown) const {
  auto v = ParseDecimal(text);
  if (v && *v > tables_.SlotCount(shown)) return "1";
  return std::string(text);
}

void TuningTab::Move(TableKind kind, int first, int last, std::string& destination_text) {
  auto v = ParseDecimal(destination_text);
  std::int64_t destination = v ? *v : 0;
  if (destination < 1 || destination > tables_.SlotCount(kind)) {
    destination = 1;
    destination_text = std::to_string(destination);
  }
  if (kind == TableKind::Channels) tables_.MoveChannels(first, last, static_cast<int>(destination));
  else tables_.MoveTransponders(first, last, static_cast<int>(destination));
}

void TuningTab::Delete(TableKind kind, int first, int last) {
  if (kind == TableKind::Channels) tables_.DeleteChannels(first, last);
  else tables_.DeleteTransponders(first, last);
}

void TuningTab::Paste(TableKind kind, int at) {
  if (kind == TableKind::Channels) tables_.PasteChannels(at);
  else tables_.PasteTransponders(at);
}

KeyResult TuningTab::ChannelKey(int character, int first, int last) {
  if (!tables_.image.TableImageLoaded) return KeyResult::Ignored;
  switch (character) {
    case 3: tables_.CopyRows(TableKind::Channels, first, last); return KeyResult::Done;
    case 8: tables_.DeleteChannels(first, last); return KeyResult::Done;
    case 13: return KeyResult::OpenDialog;
    case 22: tables_.PasteChannels(first); return KeyResult::Done;
    case 24: tables_.CutRows(TableKind::Channels, first, last); return KeyResult::Done;
    case '6': tables_.SetEncryption(0, first, last); return KeyResult::Done;
    default:
      if (character >= '1' && character <= '5') {
        tables_.SetEncryption(2 * (character - '0'), first, last);
        return KeyResult::Done;
      }
      return KeyResult::Ignored;
  }
}

KeyResult TuningTab::TransponderKey(int character, int first, int last) {
  if (!tables_.image.TableImageLoaded || tables_.image.RamTableMode) return KeyResult::Ignored;
  switch (character) {
    case 3: tables_.CopyRows(TableKind::Transponders, first, last); return KeyResult::Done;
    case 8: tables_.DeleteTransponders(first, last); return KeyResult::Done;
    case 13: return KeyResult::OpenDialog;
    case 22: tables_.PasteTransponders(first); return KeyResult::Done;
    case 24: tables_.CutRows(TableKind::Transponders, first, last); return KeyResult::Done;
    default: return KeyResult::Ignored;
  }
}

}  // namespace tevarro
