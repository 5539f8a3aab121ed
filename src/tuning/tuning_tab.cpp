// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/tuning_tab.h"

#include <algorithm>

#include "shell/catalogue_keys.h"
#include "shell/hex.h"
#include "shell/input_filters.h"
#include "shell/safe_file.h"
#include "shell/own_texts.h"
#include "tuning/channel_search_dialog.h"
#include "tuning/table_csv.h"
#include "tuning/table_export.h"

namespace tevarro {

// Turns the tuning page's commands into work on the shared TuningTables and keeps the channel
// boxes up to date. Most edits run through Recorded, which hands them to history_ so that Undo and
// Redo can replay them. Several commands end in SelectAfter, which stores the range the page later
// collects with TakeSelection and, for channel rows, moves the selected channel as well. Signals
// from the tables lead to RefreshSummary, which rebuilds the summary and announces it only if it
// differs. Loading and appending disable the work tabs, do their work, enable the tabs again and
// then emit files_changed, on failure too.
std::string FrequencyPlusLnbText(std::string_view frec, std::int64_t lnb_mhz, char decimal_separator) {
  auto v = ParseFloatText(frec, decimal_separator);
  if (!v) return {};
  // The LNB value is in MHz and FREC is counted in thousandths of that: FREC 1200000 with an LNB
  // of 9750 gives 1200000 + 9750000 = 10950000.
  return GeneralFloatText(*v + 1000.0 * static_cast<double>(lnb_mhz), decimal_separator);
}

TuningTab::TuningTab(TuningTables& tables, Settings& settings, const MessageCatalogue& catalogue,
                     DialogHost& dialogs, SharedFileDialogs& file_dialogs, WorkTabs& work_tabs)
    : tables_(tables),
      settings_(settings),
      catalogue_(catalogue),
      dialogs_(dialogs),
      file_dialogs_(file_dialogs),
      work_tabs_(work_tabs),
      history_(tables) {
  // Whatever changes the tables may change what the boxes show for the selected channel.
  rows_connection_ = tables_.rows_changed.Connect([this](TableKind, int, int) { RefreshSummary(); });
  // EmptyTables and similar steps change the image flags as well as the rows, and SummaryFor
  // depends on RamTableMode.
  state_connection_ = tables_.state_changed.Connect([this] { RefreshSummary(); });
  resized_connection_ = tables_.slots_resized.Connect([this](TableKind) { RefreshSummary(); });
  // Fills summary_ for slot 1 before a view can read it; nobody can be connected to
  // summary_changed yet.
  RefreshSummary();
}

// The handlers capture this, while tables_ is only a reference to an object owned elsewhere. Left
// connected, they would be called on a destroyed tab at the next table change.
TuningTab::~TuningTab() {
  tables_.rows_changed.Disconnect(rows_connection_);
  tables_.state_changed.Disconnect(state_connection_);
  tables_.slots_resized.Disconnect(resized_connection_);
}

// On failure the user has already been told, so callers only skip their work and show nothing
// more.
bool TuningTab::ReadFile(const std::string& path, std::string& bytes) {
  Message error;
  ReadFailure failure = ReadFailure::None;
  if (ReadWholeFile(path, bytes, error, kMaxTableImageBytes, &failure)) return true;
  // The file-in-use text covers a file that cannot be opened; the rest need their own words.
  dialogs_.ShowError(failure == ReadFailure::CannotOpen ? Message(Key::FileInUse) : error);
  return false;
}

void TuningTab::ReadFileCommand() {
  // The flash filter is preselected, but the filter the user leaves chosen decides how LoadFile
  // parses the bytes: index 2 means a RAM table, any other a flash image.
  auto choice = file_dialogs_.Open(catalogue_.Text(Key::TableImageFilter), kLoadFlashFilter);
  if (choice) LoadFile(choice->path, choice->filter_index);
}

// The result tells whether an image is loaded now, not whether this file was taken: after an
// unreadable file it is still true if an earlier image remains.
bool TuningTab::LoadFile(const std::string& path, int filter_index) {
  work_tabs_.DisableWorkTabs();
  std::string bytes;
  // The previous image and tables stay until the new file has been read whole.
  if (ReadFile(path, bytes)) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (auto refusal = TakeTableImage(std::span<const std::uint8_t>(data, bytes.size()), filter_index == kLoadRamFilter)) {
      dialogs_.ShowError(*refusal);
    }
  }
  work_tabs_.EnableWorkTabs();
  files_changed.Emit();
  return tables_.image.TableImageLoaded;
}

std::optional<Message> TuningTab::TakeTableImage(std::span<const std::uint8_t> bytes, bool ram_table) {
  std::optional<Message> refusal;
  tables_.image.Assign(bytes);
  tables_.image.TableImageLoaded = true;
  if (ram_table) {
    tables_.ParseRamTable();
  } else {
    // Parses the image just assigned, not the caller's span; false means the tables are replaced
    // rather than filled up.
    const int result = tables_.ParseFlashTables(tables_.image.Bytes(), false);
    if (result != kParseOk) {
      refusal = Message(result == kNoTransponderTable ? Key::NoTransponderTable : Key::NoChannelTable);
      // Clears TableImageLoaded again, so a refused flash image ends with no table shown and
      // LoadFile returns false.
      tables_.EmptyTables();
    }
  }
  // New tables: the steps of the old ones no longer apply.
  history_.Clear();
  return refusal;
}

void TuningTab::AppendFileCommand() {
  auto choice = file_dialogs_.Open(catalogue_.Text(Key::TableAppendFilter), 1);
  if (choice) AppendFile(choice->path);
}

int TuningTab::AppendFile(const std::string& path) {
  work_tabs_.DisableWorkTabs();
  // Stays -1 when the file cannot be read, which keeps that case apart from the parse results 0, 1
  // and 2.
  int result = -1;
  std::string bytes;
  if (ReadFile(path, bytes)) {
    // The whole append is one history step, so a single Undo takes back every row it filled in.
    Recorded([&] {
      result = tables_.AppendTables(
          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    });
    if (result != kParseOk)
      dialogs_.ShowError(result == kNoTransponderTable ? Key::NoTransponderTable : Key::NoChannelTable);
  }
  work_tabs_.EnableWorkTabs();
  files_changed.Emit();
  return result;
}

void TuningTab::SaveCommand(TableKind shown) {
  // The save dialog is shared with the other tabs: this command preselects no filter.
  auto choice = file_dialogs_.Save(SaveFilter(), "", 0);
  if (choice) SaveFile(choice->path, choice->filter_index, shown);
}

// The filter index picks the format: 4 is text, 5 is HTML, the computed CSV index is CSV, and
// everything else saves the table image. Only a successful image save marks the history as saved,
// because an export does not write the image back.
bool TuningTab::SaveFile(const std::string& path, int filter_index, TableKind shown) {
  work_tabs_.DisableWorkTabs();
  Message error;
  bool ok;
  if (filter_index == kSaveTextFilter)
    ok = WriteFileSafely(path, ExportGridText(tables_, shown, catalogue_), error);
  else if (filter_index == kSaveHtmlFilter)
    ok = WriteFileSafely(path, ExportGridHtml(tables_, shown, catalogue_), error);
  else if (filter_index == CsvSaveFilterIndex())
    ok = WriteFileSafely(path, ExportGridCsv(tables_, shown, catalogue_), error);
  else if ((ok = tables_.SaveTableImage(path, error)))
    history_.MarkSaved();
  // A file that cannot be written is reported rather than passed over in silence.
  if (!ok) dialogs_.ShowError(error);
  work_tabs_.EnableWorkTabs();
  return ok;
}

TuningCommandStates TuningTab::States(TableKind shown) const {
  TuningCommandStates s;
  const auto& image = tables_.image;
  // Without an image the defaults stand, so reading a file is the one command enabled.
  if (!image.TableImageLoaded) return s;
  const bool ram = image.RamTableMode;
  // A RAM table has only the channel page, so search and paste are judged for channels whatever
  // page was passed in.
  if (ram) shown = TableKind::Channels;
  s.save = s.move = s.erase = s.edit = s.copy = s.cut = s.status_box = true;
  s.append = !ram;
  s.transponder_page = !ram;
  s.force_channel_page = ram;
  s.search = shown == TableKind::Channels;
  // Paste needs clipboard rows of the same kind as the page shown: transponder rows do not enable
  // it on the channel page.
  auto rows = tables_.ClassifyClipboard();
  s.paste = (shown == TableKind::Channels && rows == ClipboardRows::Channels) ||
            (shown == TableKind::Transponders && rows == ClipboardRows::Transponders);
  return s;
}

// Only the exact text "On" selects the high LNB; any other text, an empty one included, selects
// the low one. A setting that is not a number falls back to 10600 or 9750.
std::int64_t TuningTab::LnbMHz(std::string_view tone_text) const {
  const bool high = tone_text == "On";
  auto v = ParseDecimal(high ? settings_.LnbHigh : settings_.LnbLow);
  return v ? *v : (high ? 10600 : 9750);
}

// Follows the channel's TRSP text to a transponder slot and gathers the texts of both rows. The
// result stays blank in RAM mode, for a slot outside the table, and when TRSP is not a number from
// 1 to the transponder slot count.
TransponderSummary TuningTab::SummaryFor(int slot) const {
  TransponderSummary s;
  if (tables_.image.RamTableMode || slot < 1 || slot > tables_.ChannelSlotCount()) return s;
  const auto& channel = tables_.Channel(slot).fields;
  auto t = ParseDecimal(channel[kChannelTrsp]);
  if (!t || *t < 1 || *t > tables_.TransponderSlotCount()) return s;
  const auto& tp = tables_.Transponder(static_cast<int>(*t)).fields;
  s.blank = false;
  // The satellite comes from the channel row, not from the transponder it points to.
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
  // STA is hexadecimal text and only its low byte counts. The flags are tested as bits of it, and
  // the high four bits are the encryption code: "42" is 0x42, so code 4 is looked up.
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

// Only a number that is too large is replaced. Empty text, other text and "0" pass unchanged; Move
// later turns them into 1.
std::string TuningTab::LeaveDestination(std::string_view text, TableKind shown) const {
  auto v = ParseDecimal(text);
  if (v && *v > tables_.SlotCount(shown)) return "1";
  return std::string(text);
}

void TuningTab::Move(TableKind kind, int first, int last, std::string& destination_text) {
  auto v = ParseDecimal(destination_text);
  std::int64_t destination = v ? *v : 0;
  // Corrected before the block is checked, so the field shows "1" even when the move itself is
  // then refused.
  if (destination < 1 || destination > tables_.SlotCount(kind)) {
    destination = 1;
    destination_text = std::to_string(destination);
  }
  const int count = tables_.SlotCount(kind);
  if (first < 1 || first > last || last > count) return;
  const int d = static_cast<int>(destination);
  Recorded([&] {
    if (kind == TableKind::Channels) tables_.MoveChannels(first, last, d);
    else tables_.MoveTransponders(first, last, d);
  });
  // Where the block landed: moved up it starts at the destination; moved down it is held inside
  // the table.
  const int length = last - first + 1;
  // In a table of 100 slots, moving 10 to 14 to destination 3 lands at 3 to 7. Destination 98 has
  // no room for five rows, so min(98, 96) selects 96 to 100.
  const int landed = d < first ? d : std::min(d, count - length + 1);
  SelectAfter(SlotRange{kind, landed, landed + length - 1});
}

void TuningTab::Delete(TableKind kind, int first, int last) {
  Recorded([&] {
    if (kind == TableKind::Channels) tables_.DeleteChannels(first, last);
    else tables_.DeleteTransponders(first, last);
  });
}

void TuningTab::Paste(TableKind kind, int at) {
  Recorded([&] {
    if (kind == TableKind::Channels) tables_.PasteChannels(at);
    else tables_.PasteTransponders(at);
  });
}

void TuningTab::Cut(TableKind kind, int first, int last) {
  Recorded([&] { tables_.CutRows(kind, first, last); });
}

void TuningTab::Drag(TableKind kind, int from, int to) {
  const int count = tables_.SlotCount(kind);
  // A drop on the same row or outside the table returns before anything is recorded or selected.
  if (from < 1 || from > count || to < 1 || to > count || from == to) return;
  Recorded([&] {
    if (kind == TableKind::Channels) tables_.ChannelRowDragged(from, to);
    else tables_.TransponderRowDragged(from, to);
  });
  SelectAfter(SlotRange{kind, to, to});
}

void TuningTab::SetStatusFlag(std::uint8_t flag, bool on, int first, int last) {
  Recorded([&] { tables_.SetStatusFlag(flag, on, first, last); });
}

void TuningTab::SetEncryption(int code, int first, int last) {
  Recorded([&] { tables_.SetEncryption(code, first, last); });
}

void TuningTab::SortChannels(ChannelSortKey key, SortDirection direction) {
  if (!tables_.image.TableImageLoaded) return;
  Recorded([&] { tables_.SortChannels(key, direction); });
  // After a sort the old slot number may hold another channel, so the selection goes to the top of
  // the list.
  SelectAfter(SlotRange{TableKind::Channels, 1, 1});
}

void TuningTab::RecordEdit(const std::function<void()>& edit) { Recorded(edit); }

// False means the history had no step to take back; the selection then stays where it was.
bool TuningTab::Undo() {
  auto range = history_.Undo();
  if (range) SelectAfter(*range);
  return range.has_value();
}

bool TuningTab::Redo() {
  auto range = history_.Redo();
  if (range) SelectAfter(*range);
  return range.has_value();
}

std::optional<SlotRange> TuningTab::TakeSelection() {
  auto range = selection_after_;
  selection_after_.reset();
  return range;
}

// A range not yet taken is overwritten, so the page sees only the latest. A transponder range
// leaves the selected channel and its boxes alone.
void TuningTab::SelectAfter(SlotRange range) {
  selection_after_ = range;
  if (range.kind == TableKind::Channels) SelectChannels(range.first, true);
}

void TuningTab::SelectChannels(int first, bool any_selected) {
  selected_channel_ = first;
  // Kept apart from the slot because Search starts at slot 1 when nothing is selected, even though
  // the current row has a number.
  channel_selected_ = any_selected;
  RefreshSummary();
}

void TuningTab::RefreshSummary() {
  ChannelSummary now;
  now.slot = selected_channel_;
  now.transponder = SummaryFor(selected_channel_);
  if (selected_channel_ >= 1 && selected_channel_ <= tables_.ChannelSlotCount()) {
    now.status = StatusFor(selected_channel_);
  } else {
    // Carries the last status over for a slot outside the table, while the transponder part goes
    // blank through SummaryFor.
    now.status = summary_.status;
  }
  // One edit can bring several signals; comparing first spares the views a redraw when nothing
  // they show has changed. The slot is compared too, so moving between two identical channels
  // still counts as a change.
  if (now == summary_) return;
  // Stored before the signal, so that a handler calling summary() reads the new values.
  summary_ = std::move(now);
  summary_changed.Emit();
}

int TuningTab::Search(std::string_view text) {
  int found = 0;
  if (!text.empty()) {
    // Zero stands for no starting channel, which makes the search begin at slot 1.
    found = FindChannelByName(tables_, text, channel_selected_ ? selected_channel_ : 0);
    if (found > 0) {
      // Also makes the hit the selected channel, so repeating the same search goes on to the next
      // match.
      SelectAfter(SlotRange{TableKind::Channels, found, found});
    } else {
      dialogs_.ShowError(Key::NoChannelOfThatName);
    }
  }
  RefreshSummary();
  return found;
}

// The CSV pair must stay last, because CsvSaveFilterIndex counts the catalogue's pairs to find its
// position.
std::string TuningTab::SaveFilter() const {
  return catalogue_.Text(Key::TableSaveFilter) + '|' + std::string(catalogue_.Own(OwnText::CsvSaveFilter));
}

int TuningTab::CsvSaveFilterIndex() const {
  // After every description|pattern pair of the catalogue's list, which a language file may change.
  const std::string& list = catalogue_.Text(Key::TableSaveFilter);
  // A list of n description and pattern pairs holds 2n - 1 bars. Five pairs give 9 bars, 9 / 2 = 4
  // in whole numbers, and 4 + 2 = 6, the 1-based place right after them.
  return static_cast<int>(std::count(list.begin(), list.end(), '|') / 2) + 2;
}

void TuningTab::ImportCsvCommand(TableKind shown) {
  if (!tables_.image.TableImageLoaded) return;
  auto choice = file_dialogs_.Open(std::string(catalogue_.Own(OwnText::CsvOpenFilter)), 1);
  if (choice) ImportCsvFile(choice->path, shown);
}

bool TuningTab::ImportCsvFile(const std::string& path, TableKind shown) {
  // Checked here as well as in the command, since this method can be called directly with a path.
  if (!tables_.image.TableImageLoaded) return false;
  if (tables_.image.RamTableMode) shown = TableKind::Channels;
  std::string bytes;
  Message error;
  if (!ReadWholeFile(path, bytes, error)) {
    dialogs_.ShowError(error);
    return false;
  }
  bool ok = false;
  // The import is one history step, and the reason for a refusal comes back in error, to be shown
  // after the step is closed.
  Recorded([&] { ok = ImportGridCsv(tables_, shown, bytes, error); });
  if (!ok) dialogs_.ShowError(error);
  else SelectAfter(SlotRange{shown, 1, 1});
  return ok;
}

// Characters rather than key codes are handled. Done means the key was used up even if it changed
// nothing, such as Undo with an empty history; OpenDialog leaves opening the row dialog to the
// caller.
KeyResult TuningTab::ChannelKey(int character, int first, int last) {
  if (!tables_.image.TableImageLoaded) return KeyResult::Ignored;
  switch (character) {
    case 3: tables_.CopyRows(TableKind::Channels, first, last); return KeyResult::Done;
    case 8: Delete(TableKind::Channels, first, last); return KeyResult::Done;
    case 13: return KeyResult::OpenDialog;
    case 22: Paste(TableKind::Channels, first); return KeyResult::Done;
    case 24: Cut(TableKind::Channels, first, last); return KeyResult::Done;
    case 25: Redo(); return KeyResult::Done;
    case 26: Undo(); return KeyResult::Done;
    case '6': SetEncryption(0, first, last); return KeyResult::Done;
    default:
      if (character >= '1' && character <= '5') {
        // Keys 1 to 5 give the even codes 2, 4, 6, 8 and 10, so '3' sets code 6; '6' was handled
        // above as code 0.
        SetEncryption(2 * (character - '0'), first, last);
        return KeyResult::Done;
      }
      return KeyResult::Ignored;
  }
}

KeyResult TuningTab::TransponderKey(int character, int first, int last) {
  // A RAM table has no transponder page to act on, so even Undo and Redo are ignored here in that
  // mode.
  if (!tables_.image.TableImageLoaded || tables_.image.RamTableMode) return KeyResult::Ignored;
  switch (character) {
    case 3: tables_.CopyRows(TableKind::Transponders, first, last); return KeyResult::Done;
    case 8: Delete(TableKind::Transponders, first, last); return KeyResult::Done;
    case 13: return KeyResult::OpenDialog;
    case 22: Paste(TableKind::Transponders, first); return KeyResult::Done;
    case 24: Cut(TableKind::Transponders, first, last); return KeyResult::Done;
    case 25: Redo(); return KeyResult::Done;
    case 26: Undo(); return KeyResult::Done;
    default: return KeyResult::Ignored;
  }
}

}  // namespace tevarro
