// SPDX-License-Identifier: GPL-3.0-or-later
#include "eeprom/eeprom_editor.h"

#include <algorithm>
#include <cctype>

#include "shell/catalogue_keys.h"
#include "shell/hex_text.h"
#include "shell/safe_file.h"
#include "shell/text_encoding.h"
#include "shell/own_texts.h"

namespace tevarro {

namespace {

// Turns changes to an EEPROM image into undoable steps, and keeps the marks, focus and results of
// comparing, verifying and searching. Edits made here go through Record, which compares the cells
// before and after and stores the differences as one step. Changes made elsewhere only raise a
// flag; FlushOutside later makes them a step by comparing the image with shadow_, the cells as
// last seen. A transfer has its own snapshot from start to finish. position_ counts the steps now
// applied: Undo takes the one before it, Redo the one at it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

EepromEditor::EepromEditor(EepromEditorDeps deps) : deps_(deps) {
  baseline_ = Snapshot();
  shadow_ = baseline_;
  // Changes by Record or Apply, and those during a transfer, are dealt with where they end, so
  // only the rest raise the flag.
  rows_connection_ = deps_.image.rows_changed.Connect([this](int, int) {
    if (!inside_ && !before_transfer_) outside_change_ = true;
  });
  started_connection_ =
      deps_.transfer.started.Connect([this](const EepromTransferRequest& r) { OnTransferStarted(r); });
  finished_connection_ =
      deps_.transfer.finished.Connect([this](const EepromTransferResult& r) { OnTransferFinished(r); });
  verify_connection_ = deps_.transfer.verify_row_differs.Connect(
      [this](int row, const std::string& digits) { OnVerifyRow(row, digits); });
}

// The handlers capture this and must not stay connected past its life, so the transfer and the
// image have to exist still at this point.
EepromEditor::~EepromEditor() {
  deps_.transfer.started.Disconnect(started_connection_);
  deps_.transfer.finished.Disconnect(finished_connection_);
  deps_.transfer.verify_row_differs.Disconnect(verify_connection_);
  deps_.image.rows_changed.Disconnect(rows_connection_);
}

EepromEditor::Cells EepromEditor::Snapshot() const {
  Cells cells;
  for (int a = 0; a < EepromImage::kSize; ++a) cells[static_cast<std::size_t>(a)] = deps_.image.Cell(a);
  return cells;
}

void EepromEditor::ResetBaseline() {
  baseline_ = Snapshot();
  marks_changed.Emit();
}

void EepromEditor::ClearDifferences() {
  differs_.fill(false);
  marks_changed.Emit();
}

// Stores what differs from before as one step. An edit that changed nothing makes no step and so
// leaves the redo steps in place.
void EepromEditor::PushStep(const Cells& before) {
  Step step;
  for (int a = 0; a < EepromImage::kSize; ++a) {
    const auto& old_text = before[static_cast<std::size_t>(a)];
    if (old_text != deps_.image.Cell(a)) step.push_back({a, old_text, deps_.image.Cell(a)});
  }
  if (step.empty()) return;
  // Steps past position_ had been undone, and new work drops them: with five steps and position_
  // 3, the last two go and the new one becomes the fourth.
  steps_.resize(position_);
  steps_.push_back(std::move(step));
  // Beyond kDepth the oldest step goes; position_ is set afterwards so that it fits the shortened
  // list.
  if (steps_.size() > kDepth) steps_.erase(steps_.begin());
  position_ = steps_.size();
}

// However many outside changes came since shadow_ was taken, they become a single step.
void EepromEditor::FlushOutside() {
  if (!outside_change_) return;
  outside_change_ = false;
  PushStep(shadow_);
  shadow_ = Snapshot();
}

void EepromEditor::Record(const std::function<void()>& edit) {
  // Outside changes need their own step first: before would already contain them, and renewing
  // shadow_ below would hide them from the next flush.
  FlushOutside();
  const Cells before = Snapshot();
  inside_ = true;
  edit();
  inside_ = false;
  PushStep(before);
  shadow_ = Snapshot();
}

// Indexes steps_ without a check, so the caller tests CanUndo or CanRedo first. With position_ 2,
// undo reverts steps_[1] and redo applies steps_[2].
bool EepromEditor::Apply(bool forward) {
  const Step& step = steps_[forward ? position_ : position_ - 1];
  // Every change is a step, so the cells match the step; should they not, a stale value would
  // overwrite newer work: the history is dropped instead.
  for (const auto& c : step) {
    // The whole step is checked before a cell is written, so a mismatch leaves the image as it
    // was.
    if (deps_.image.Cell(c.address) != (forward ? c.before : c.after)) {
      steps_.clear();
      position_ = 0;
      return false;
    }
  }
  inside_ = true;
  for (const auto& c : step) deps_.image.SetCell(c.address, forward ? c.after : c.before);
  position_ = forward ? position_ + 1 : position_ - 1;
  focus_ = step.front().address;
  // Decoded while inside_ is still set, so that a row change raised meanwhile is not taken for
  // outside work.
  deps_.fields.DecodeEepromFields();
  inside_ = false;
  shadow_ = Snapshot();
  return true;
}

bool EepromEditor::Undo() {
  // Flushing first makes a pending outside change the newest step, and so the one this undo takes
  // back.
  FlushOutside();
  return CanUndo() && Apply(false);
}

bool EepromEditor::Redo() {
  // A change made elsewhere after an undo is new work: what was undone cannot come back over it.
  FlushOutside();
  return CanRedo() && Apply(true);
}

void EepromEditor::CommitCell(int row, int column, std::string_view text) {
  // Commit and end of edit share one Record, so whatever either does to the cell is undone
  // together.
  Record([&] {
    deps_.image.CommitEdit(row, column, text);
    deps_.image.EndEdit(row, column);
  });
}

void EepromEditor::ClearCommand() {
  Record([&] {
    deps_.image.ClearEepromGrid();
    deps_.fields.DecodeEepromFields();
  });
}

void EepromEditor::LoadCommand() {
  bool loaded = false;
  // A load can be undone like an edit. Only a successful one clears the marks and moves the
  // baseline.
  Record([&] { loaded = deps_.files.LoadWithDialog(); });
  if (loaded) {
    differs_.fill(false);
    ResetBaseline();
  }
}

void EepromEditor::SaveCommand() {
  if (deps_.files.SaveWithDialog()) ResetBaseline();
}

void EepromEditor::OnTransferStarted(const EepromTransferRequest& request) {
  // Recorded before the transfer begins, because its end renews shadow_ and the earlier outside
  // work would no longer show as a difference.
  FlushOutside();
  before_transfer_ = Snapshot();
  verify_completed_ = false;
  if (request.direction == EepromDirection::Verify) {
    differs_.fill(false);
    verify_rows_ = 0;
    verify_first_row_ = -1;
    marks_changed.Emit();
  }
}

void EepromEditor::OnTransferFinished(const EepromTransferResult& result) {
  const auto direction = result.direction;
  // A read, even one cut short, is one step: the rows it received come back with one undo.
  if (before_transfer_ && direction == EepromDirection::Read) {
    PushStep(*before_transfer_);
    differs_.fill(false);
  }
  before_transfer_.reset();
  // Renewed for every direction, so that the next flush does not record the transfer's changes as
  // outside work.
  shadow_ = Snapshot();
  if (result.ok() && direction != EepromDirection::Verify) ResetBaseline();
  if (direction == EepromDirection::Verify) {
    verify_rows_ = static_cast<int>(result.differing_rows.size());
    verify_completed_ = result.ending == EepromEnding::Completed;
    // The first differing row gets the focus even when the verify was cut short; only
    // VerifySummary requires a completed one.
    if (verify_first_row_ >= 0) focus_ = verify_first_row_ * EepromImage::kColumns;
  }
  marks_changed.Emit();
}

// Reads digits as two characters per column, so column 3 is characters 6 and 7. A text that is too
// short gives empty pairs, which differ from any non-empty cell. The comparison is between texts,
// so 0a and 0A count as different.
void EepromEditor::OnVerifyRow(int row, const std::string& digits) {
  if (verify_first_row_ < 0) verify_first_row_ = row;
  for (int c = 0; c < EepromImage::kColumns; ++c) {
    const std::string pair = digits.size() >= static_cast<std::size_t>(2 * c + 2) ? digits.substr(2 * c, 2) : "";
    differs_[static_cast<std::size_t>(row * EepromImage::kColumns + c)] = pair != deps_.image.Cell(row, c);
  }
}

void EepromEditor::CompareWithFileCommand() {
  auto choice = deps_.file_dialogs.Open(deps_.catalogue.Text(Key::EepromFileFilter), 1);
  if (!choice || choice->path.empty()) return;
  // The filter index is cast straight to the file format, so one outside 1 to 3 falls back to 1.
  const int index = choice->filter_index >= 1 && choice->filter_index <= 3 ? choice->filter_index : 1;
  EepromComparison result;
  Message error;
  if (!CompareWithFile(choice->path, static_cast<EepromFileFormat>(index), result, error)) {
    deps_.dialogs.ShowError(error);
    return;
  }
  deps_.dialogs.ShowInformation(ComparisonText(result));
}

Message EepromEditor::ComparisonText(const EepromComparison& result) {
  // Equal images carry first_address -1, which must not reach the unsigned cast below.
  if (result.bytes == 0) return Message(OwnText::CompareEqual);
  const std::string first = IntToHex(static_cast<std::uint64_t>(result.first_address), 3);
  if (result.bytes == 1) return Message(OwnText::CompareOneDiffers, {first});
  return Message(OwnText::CompareDiffers, {std::to_string(result.bytes), std::to_string(result.rows), first});
}

bool EepromEditor::CompareWithFile(const std::string& path, EepromFileFormat format, EepromComparison& result,
                                   Message& error) {
  // The file is read into a separate image, so a failed read leaves the edited cells, the marks
  // and result untouched.
  EepromImage other;
  if (!EepromFiles::ReadImage(path, format, other, error)) return false;
  const auto differences = CompareEepromImages(deps_.image, other);
  differs_.fill(false);
  for (const auto& d : differences) differs_[static_cast<std::size_t>(d.address)] = true;
  result.bytes = static_cast<int>(differences.size());
  result.rows = DifferingRowCount(differences);
  result.first_address = differences.empty() ? -1 : differences.front().address;
  if (!differences.empty()) focus_ = result.first_address;
  marks_changed.Emit();
  return true;
}

std::optional<EepromVerifySummary> EepromEditor::VerifySummary() const {
  if (!verify_completed_) return std::nullopt;
  EepromVerifySummary summary;
  summary.differing_rows = verify_rows_;
  const int first = verify_first_row_ < 0 ? 0 : verify_first_row_;
  // Appending a 0 turns the row number into the address of its first cell: row 5 gives 050, row 1A
  // gives 1A0.
  const std::string first_text = IntToHex(static_cast<std::uint64_t>(first), 2) + "0";
  if (verify_rows_ > 1) {
    summary.text = Message(OwnText::VerifySummaryDiffers, {std::to_string(verify_rows_), first_text});
  } else if (verify_rows_ == 1) {
    summary.text = Message(OwnText::VerifySummaryOneDiffers, {first_text});
  } else {
    summary.text = Message(OwnText::VerifySummaryEqual);
  }
  // The count comes from the transfer's result and the first row from OnVerifyRow, so both are
  // tested before an address is given.
  if (verify_rows_ > 0 && verify_first_row_ >= 0) summary.first_address = verify_first_row_ * EepromImage::kColumns;
  return summary;
}

std::optional<int> EepromEditor::GoToAddress(std::string_view typed, Message& error) {
  auto address = ParseAddress(typed);
  if (!address) error = Message(OwnText::BadAddress);
  return address;
}

EepromFindOutcome EepromEditor::FindText(std::string_view pattern_text, int from) {
  EepromFindOutcome outcome;
  auto pattern = ParseFindPattern(pattern_text);
  if (!pattern) {
    // The prompt says what a pattern looks like.
    outcome.message = Message(OwnText::FindPrompt);
    outcome.error = true;
    return outcome;
  }
  // Remembered only once it parses: a bad pattern leaves FindNext with the last good one, while a
  // good one that is not found is still kept.
  find_text_ = std::string(pattern_text);
  outcome.address = Find(*pattern, from);
  if (outcome.address) outcome.length = static_cast<int>(pattern->size());
  if (!outcome.address) outcome.message = Message(OwnText::FindNotFound);
  return outcome;
}

EepromFindOutcome EepromEditor::FindNext(int from) {
  if (find_text_.empty()) return {};
  // Copied so that the view passed on does not point into the string FindText assigns to.
  const std::string text = find_text_;
  return FindText(text, from);
}

std::optional<int> EepromEditor::ParseAddress(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The prefix goes only when something follows it; a bare 0x stays and is refused at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  // Three digits keep value at FFF or less. Leading zeros count too, so 0010 is refused.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + d;
  }
  if (value >= EepromImage::kSize) return std::nullopt;
  return value;
}

std::optional<std::vector<std::uint8_t>> EepromEditor::ParseFindPattern(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::vector<std::uint8_t> bytes;
  // Quotes must enclose something: an empty pair falls through and is refused, as a quote is no
  // hex digit. Quoted "A1" means the bytes 41 31, unquoted A1 the single byte A1.
  if (text.size() >= 3 && text.front() == '"' && text.back() == '"') {
    for (char c : Utf8ToCp1252(text.substr(1, text.size() - 2))) bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
  }
  std::string digits;
  for (char c : text) {
    if (c == ' ') continue;
    if (HexDigit(c) < 0) return std::nullopt;
    digits += c;
  }
  // Spaces were dropped wherever they stood, so 4 1 42 gives 41 42; only the total number of
  // digits must be even.
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  for (std::size_t i = 0; i < digits.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1])));
  return bytes;
}

std::optional<int> EepromEditor::Find(const std::vector<std::uint8_t>& pattern, int from) const {
  if (pattern.empty() || pattern.size() > static_cast<std::size_t>(EepromImage::kSize)) return std::nullopt;
  const auto bytes = deps_.image.EepromBytes();
  const int last_start = EepromImage::kSize - static_cast<int>(pattern.size());
  // A start beyond the last place where the pattern fits begins again at 0.
  from = from < 0 || from > last_start ? 0 : from;
  for (int n = 0; n <= last_start; ++n) {
    // Wraps over the possible starts, not over the bytes, so each start is tried once and no match
    // runs past the end of the image. With last_start 9 and from 8 the order is 8, 9, 0 and on to
    // 7.
    const int at = (from + n) % (last_start + 1);
    bool match = true;
    for (std::size_t k = 0; k < pattern.size() && match; ++k)
      match = bytes[static_cast<std::size_t>(at) + k] == pattern[k];
    if (match) return at;
  }
  return std::nullopt;
}

std::optional<int> EepromEditor::TypeHexDigit(int address, char digit) {
  const int value = HexDigit(digit);
  if (value < 0 || address < 0 || address >= EepromImage::kSize) return std::nullopt;
  const bool low = typing_address_ == address;
  const int old_byte = deps_.image.ByteAt(address);
  // The first digit at an address replaces the high half, the second the low: over 3C, typing A
  // gives AC and then 5 gives A5.
  const int byte = low ? (old_byte & 0xF0) | value : (value << 4) | (old_byte & 0x0F);
  const std::string before = deps_.image.Cell(address);
  Record([&] { deps_.image.SetCell(address, IntToHex(static_cast<std::uint64_t>(byte), 2)); });
  // The two digits of one byte are undone together: the low digit's change joins the step the
  // high digit made, unless something came between.
  if (low && position_ >= 2 && position_ == steps_.size()) {
    Step& last = steps_[position_ - 1];
    Step& first = steps_[position_ - 2];
    // Joins 3C to AC and AC to A5 into 3C to A5. Comparing with before also rules out a low digit
    // that changed nothing: it made no step, so last is then the high digit's own.
    if (last.size() == 1 && first.size() == 1 && last[0].address == address && first[0].address == address &&
        first[0].after == before) {
      first[0].after = last[0].after;
      steps_.pop_back();
      position_ = steps_.size();
    }
  }
  // As a cell edit: the interpreted fields show their last refresh until the next decode.
  if (!low) {
    typing_address_ = address;
    // The same address comes back because its low digit is still to be typed; after that the next
    // one does, held at the last cell.
    return address;
  }
  typing_address_ = -1;
  return std::min(address + 1, EepromImage::kSize - 1);
}

std::optional<int> EepromEditor::TypeCharacter(int address, char32_t character) {
  // The text column shows printable ASCII and a dot for the rest; only what it can show is typed.
  if (character < 0x20 || character > 0x7E || address < 0 || address >= EepromImage::kSize) return std::nullopt;
  // Ends a half-typed byte, so the next hex digit at that address starts with the high half again.
  typing_address_ = -1;
  Record([&] { deps_.image.SetCell(address, IntToHex(static_cast<std::uint64_t>(character), 2)); });
  return std::min(address + 1, EepromImage::kSize - 1);
}

// Hands the focus over once: a second call gives nothing until another action sets it.
std::optional<int> EepromEditor::TakeFocus() {
  auto f = focus_;
  focus_.reset();
  return f;
}

}  // namespace tevarro
