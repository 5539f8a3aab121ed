// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controller of the "Sintonización" tab: table files (load, append, save, exports), which
// commands are enabled, the transponder summary and status box of the selected channel, the
// "Mover a" destination field and the grid keys. The page widget forwards to it and redraws.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/file_dialogs.h"
#include "shell/host.h"
#include "shell/message_catalogue.h"
#include "shell/observable.h"
#include "shell/settings.h"
#include "shell/work_tabs.h"
#include "tuning/table_undo.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

// Filters of the table file dialogs, by their 1-based index.
inline constexpr int kLoadFlashFilter = 1;
inline constexpr int kLoadRamFilter = 2;
inline constexpr int kSaveTextFilter = 4;
inline constexpr int kSaveHtmlFilter = 5;

struct TuningCommandStates {
  bool read_file = true;
  bool save = false;
  bool move = false;  // the button and its destination field
  bool erase = false;
  bool edit = false;
  bool search = false;
  bool copy = false;
  bool cut = false;
  bool paste = false;
  bool append = false;
  bool status_box = false;
  bool transponder_page = false;
  bool force_channel_page = false;  // a RAM table shows the channel page
};

// The " Transpondedor " box for one channel: every text empty when blank.
struct TransponderSummary {
  bool blank = true;
  std::string satellite, frequency, polarity, fec, symbol_rate, channels, band, number;
  friend bool operator==(const TransponderSummary&, const TransponderSummary&) = default;
};

// The " Status " box for one channel.
struct StatusBoxState {
  bool active = false, parental = false, favourite = false, unknown = false;
  int encryption_choice = 0;  // index into kEncryptionChoices
  friend bool operator==(const StatusBoxState&, const StatusBoxState&) = default;
};

// What the two boxes beside the grids show: the summary and the status of the channel selected
// on the channel page.
struct ChannelSummary {
  int slot = 1;
  TransponderSummary transponder;
  // None for a slot outside the table: the box keeps what it shows rather than another
  // channel's flags.
  std::optional<StatusBoxState> status;
  friend bool operator==(const ChannelSummary&, const ChannelSummary&) = default;
};

enum class KeyResult { Ignored, Done, OpenDialog };

class TuningTab {
 public:
  TuningTab(TuningTables& tables, Settings& settings, const MessageCatalogue& catalogue, DialogHost& dialogs,
            SharedFileDialogs& file_dialogs, WorkTabs& work_tabs);
  ~TuningTab();
  TuningTab(const TuningTab&) = delete;
  TuningTab& operator=(const TuningTab&) = delete;

  // "Leer archivo...": asks for the file, then LoadFile.
  void ReadFileCommand();
  // Loads path as a FLASH (filter 1) or RAM (filter 2) table file; messages shown; true when a
  // table is shown afterwards.
  bool LoadFile(const std::string& path, int filter_index);
  // A whole table image taken in, from a file or read from the decoder: it replaces MemoryImage,
  // is parsed as a RAM table or as flash tables, and starts a new editing history. The reason
  // (for the caller to show) when a flash image holds no table; the image is released then. The
  // caller emits files_changed when it is done.
  std::optional<Message> TakeTableImage(std::span<const std::uint8_t> bytes, bool ram_table);
  // "Añadir archivo...": asks for the file, then AppendFile.
  void AppendFileCommand();
  // Appends the tables of path into the free slots; ParseFlashTables' result, -1 when unreadable.
  int AppendFile(const std::string& path);
  // "Guardar como...": asks for the file, then SaveFile for the page shown.
  void SaveCommand(TableKind shown);
  // TXT (filter 4), HTML (filter 5) export of the page shown, else the table image; a file that
  // cannot be written is reported and any existing file stays as it was.
  bool SaveFile(const std::string& path, int filter_index, TableKind shown);

  // The enabling rules, for the page shown.
  TuningCommandStates States(TableKind shown) const;
  TransponderSummary SummaryFor(int channel_slot) const;
  StatusBoxState StatusFor(int channel_slot) const;
  // The LNB in MHz a transponder's 22KHz text selects.
  std::int64_t LnbMHz(std::string_view tone_text) const;

  // "Mover a" destination field: every change (digits only, "1" when emptied, 3 or 4 digits typed).
  std::string EditDestination(std::string_view old_text, std::string_view new_text) const;
  int DestinationMaxLength() const { return tables_.ChannelSlotCount() <= 999 ? 3 : 4; }
  // Leaving the field: a value above the slot count of the page shown becomes "1".
  std::string LeaveDestination(std::string_view text, TableKind shown) const;
  // "Mover a": a destination outside the table moved is taken as 1 (and the field shows "1").
  // The selection then follows the moved block.
  void Move(TableKind kind, int first, int last, std::string& destination_text);
  void Delete(TableKind kind, int first, int last);
  void Paste(TableKind kind, int at);
  void Cut(TableKind kind, int first, int last);
  // A row dragged from one slot to another; the selection follows it.
  void Drag(TableKind kind, int from, int to);
  void SetStatusFlag(std::uint8_t flag, bool on, int first, int last);
  void SetEncryption(int code, int first, int last);
  // Reorders the channel list by a column, as one step of the history.
  void SortChannels(ChannelSortKey key, SortDirection direction = SortDirection::Ascending);
  // Runs any other edit of the tables (the row dialogs' "Ok") as one step of the history.
  void RecordEdit(const std::function<void()>& edit);
  // Undo and redo of the last editing command; the selection moves to the rows it changed.
  bool Undo();
  bool Redo();
  const TableHistory& history() const { return history_; }

  // CSV: the export is a filter of the save dialog, after the filters of the catalogue's list;
  // "Importar CSV..." reads a file into the table of the page shown.
  int CsvSaveFilterIndex() const;
  void ImportCsvCommand(TableKind shown);
  bool ImportCsvFile(const std::string& path, TableKind shown);

  // Where the selection should go after the last command that moved rows (taken once).
  std::optional<SlotRange> TakeSelection();

  // --- The selected channel and the boxes that describe it ---
  // The channel page's selection changed: first is its first slot (the current row when
  // any_selected is false, as the page reports it).
  void SelectChannels(int first, bool any_selected);
  // What the boxes show. They follow the selected channel and every change of the tables under
  // it (an edit, a move, a dialog's "Ok", a load, a received table): this is the one place that
  // decides they are refreshed, and the page only draws them.
  const ChannelSummary& summary() const { return summary_; }
  Signal<> summary_changed;

  // "Buscar" of the search window (TForm5): the first channel after the selected one (from
  // slot 1 when nothing is selected), up to the last, whose name holds text with the letters a-z
  // compared without regard to case. Found: the selection goes there (TakeSelection). Not found:
  // Key::NoChannelOfThatName is shown; the search does not wrap around. An empty text searches
  // nothing. Returns the slot found, 0 for none.
  int Search(std::string_view text);

  // Keys on the grids, by character (Ctrl+C is 3, Backspace 8, Enter 13, Ctrl+V 22, Ctrl+X 24;
  // Ctrl+Z 26 undoes and Ctrl+Y 25 redoes).
  KeyResult ChannelKey(int character, int first, int last);
  KeyResult TransponderKey(int character, int first, int last);

  // Emitted after a load or append ended (whatever the outcome): views re-evaluate everything.
  Signal<> files_changed;

 private:
  bool ReadFile(const std::string& path, std::string& bytes);
  // The selection after a command; the channel page's selection moves the boxes with it.
  void SelectAfter(SlotRange range);
  void RefreshSummary();
  void Recorded(const std::function<void()>& edit) { history_.Record(edit); }
  std::string SaveFilter() const;

  TuningTables& tables_;
  Settings& settings_;
  const MessageCatalogue& catalogue_;
  DialogHost& dialogs_;
  SharedFileDialogs& file_dialogs_;
  WorkTabs& work_tabs_;
  TableHistory history_;
  std::optional<SlotRange> selection_after_;
  int selected_channel_ = 1;
  bool channel_selected_ = false;
  ChannelSummary summary_;
  int rows_connection_ = 0;
  int state_connection_ = 0;
  int resized_connection_ = 0;
};

// "the text as general floating-point" of a frequency plus 1000 x LNB; empty when FREC is not a number.
std::string FrequencyPlusLnbText(std::string_view frec, std::int64_t lnb_mhz, char decimal_separator);

}  // namespace tevarro
