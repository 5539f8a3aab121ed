// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the hex editor adds to the image: the cells changed since the image last matched a file or
// the decoder (the last read, load, save or write), the cells a comparison found different, undo
// and redo of every cell edit and of the commands that replace cells ("Borrar", "Leer Archivo...",
// a received read; what changes cells elsewhere, such as an interpreted field, is a step too), go
// to address, and finding a byte sequence or a text.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eeprom/eeprom_compare.h"
#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_files.h"
#include "eeprom/eeprom_image.h"
#include "eeprom/eeprom_transfer.h"
#include "shell/file_dialogs.h"
#include "shell/host.h"
#include "shell/message_catalogue.h"
#include "shell/observable.h"

namespace tevarro {

struct EepromEditorDeps {
  EepromImage& image;
  EepromFields& fields;
  EepromFiles& files;
  EepromTransfer& transfer;
  SharedFileDialogs& file_dialogs;
  DialogHost& dialogs;
  const MessageCatalogue& catalogue;  // the file-type list of the compare dialog
};

// The outcome of a comparison with a file.
struct EepromComparison {
  int bytes = 0;
  int rows = 0;
  int first_address = -1;  // -1 when equal
};

// What a verify that ran to its end found, as the page sums it up beside the log.
struct EepromVerifySummary {
  Message text;
  int differing_rows = 0;
  std::optional<int> first_address;  // of the first differing row, for "Ir a la primera"
};

// The answer to "Buscar..." and "Buscar siguiente": where the bytes are, or what to say.
struct EepromFindOutcome {
  std::optional<int> address;
  int length = 0;      // bytes matched from address: the grid marks them all
  Message message;     // empty when found
  bool error = false;  // the text was no pattern (an error box), rather than not found
};

class EepromEditor {
 public:
  // Older steps are forgotten beyond this many.
  static constexpr std::size_t kDepth = 200;

  explicit EepromEditor(EepromEditorDeps deps);
  ~EepromEditor();
  EepromEditor(const EepromEditor&) = delete;
  EepromEditor& operator=(const EepromEditor&) = delete;

  // --- Marks ---
  // The cell differs from what it was at the last read, load, save or write.
  bool Changed(int address) const { return deps_.image.Cell(address) != baseline_[static_cast<std::size_t>(address)]; }
  // The last comparison (with a file, or a verify's reply) found this cell different.
  bool Differs(int address) const { return differs_[static_cast<std::size_t>(address)]; }
  // The image now matches the file or the decoder.
  void ResetBaseline();
  void ClearDifferences();

  // --- Commands, each one step of the history ---
  // A cell edit committed in the grid (the image's editing rules decide what the cell keeps).
  void CommitCell(int row, int column, std::string_view text);
  // "Borrar": every cell FF, the fields decoded.
  void ClearCommand();
  // "Leer Archivo...": the file replaces the cells; a loaded file is the new baseline.
  void LoadCommand();
  // "Guardar como...": a saved file is the new baseline.
  void SaveCommand();
  bool Undo();
  bool Redo();
  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < steps_.size(); }

  // --- Compare ---
  // "Comparar con archivo...": asks for a file of any of the three formats, compares and reports.
  void CompareWithFileCommand();
  // Compares the image with path read in format and marks the differing cells; false with the
  // reader's or the file layer's message when the file cannot be read.
  bool CompareWithFile(const std::string& path, EepromFileFormat format, EepromComparison& result,
                       Message& error);
  // The message of a comparison's outcome.
  static Message ComparisonText(const EepromComparison& result);
  // The rows the last verify found different, and the first of them (-1 when none).
  int VerifiedDifferingRows() const { return verify_rows_; }
  int FirstVerifiedDifferingRow() const { return verify_first_row_; }
  // The summary of the last transfer when it was a verify that ran to its end; none otherwise.
  std::optional<EepromVerifySummary> VerifySummary() const;

  // --- Go to and find ---
  // An address typed in hexadecimal (upper or lower case, 1 to 3 digits), 0x000..0x7FF.
  static std::optional<int> ParseAddress(std::string_view text);
  // Bytes to find: hex pairs with optional blanks ("1F A0", "1fa0"), or a text in double quotes
  // ("\"BCT\"", matched as its Windows-1252 bytes). Empty when the text is neither.
  static std::optional<std::vector<std::uint8_t>> ParseFindPattern(std::string_view text);
  // The first address at or after from where the bytes occur, wrapping round to 0x000.
  std::optional<int> Find(const std::vector<std::uint8_t>& pattern, int from) const;
  // "Ir a dirección...": the address typed, or false with the message that says what one is.
  static std::optional<int> GoToAddress(std::string_view typed, Message& error);
  // "Buscar...": pattern_text (see ParseFindPattern) at or after from, remembered for FindNext.
  EepromFindOutcome FindText(std::string_view pattern_text, int from);
  // "Buscar siguiente": the text remembered; with none, nothing is found and nothing said (the
  // page asks for a text instead).
  EepromFindOutcome FindNext(int from);
  const std::string& find_text() const { return find_text_; }

  // --- Overwrite typing ---
  // A hex digit typed over the cell at address: the first replaces the cell's high digit, the
  // second its low digit, and the two are one step of the history. Returns the address the cursor
  // goes to (the next cell once both digits are in); none when digit is not hexadecimal.
  std::optional<int> TypeHexDigit(int address, char digit);
  // A character typed over the byte at address in the text column (printable ASCII only): the
  // byte takes its code. Returns the next address; none when the character has no place there.
  std::optional<int> TypeCharacter(int address, char32_t character);
  // The cursor moved: the next digit starts a byte again.
  void ResetTyping() { typing_address_ = -1; }
  // The high digit of the cell at address has been typed and the low one is awaited.
  bool AwaitsLowDigit(int address) const { return typing_address_ == address; }

  // Where the grid should show after the last command that moved attention (taken once).
  std::optional<int> TakeFocus();

  // Emitted when marks change without a cell changing (a comparison, a new baseline).
  Signal<> marks_changed;

 private:
  struct CellChange {
    int address;
    std::string before;
    std::string after;
  };
  using Step = std::vector<CellChange>;
  using Cells = std::array<std::string, EepromImage::kSize>;

  Cells Snapshot() const;
  // Changes made elsewhere since the last step (an interpreted field, a JTAG read) become one
  // step of their own, so that undo never skips over them.
  void FlushOutside();
  void Record(const std::function<void()>& edit);
  void PushStep(const Cells& before);
  bool Apply(bool forward);
  void OnTransferStarted(const EepromTransferRequest& request);
  void OnTransferFinished(const EepromTransferResult& result);
  void OnVerifyRow(int row, const std::string& digits);

  EepromEditorDeps deps_;
  Cells baseline_;
  Cells shadow_;  // the cells as the last step left them
  bool outside_change_ = false;
  bool inside_ = false;  // a step of ours is being made or applied
  std::array<bool, EepromImage::kSize> differs_{};
  std::vector<Step> steps_;
  std::size_t position_ = 0;
  std::optional<Cells> before_transfer_;
  int verify_rows_ = 0;
  int verify_first_row_ = -1;
  bool verify_completed_ = false;
  std::string find_text_;
  std::optional<int> focus_;
  int typing_address_ = -1;
  int started_connection_ = 0;
  int finished_connection_ = 0;
  int verify_connection_ = 0;
  int rows_connection_ = 0;
};

}  // namespace tevarro
