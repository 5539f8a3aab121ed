// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own texts, beside the catalogue: situations the catalogue has no text for (the
// serial port's failures on Linux, states the window never reaches but a command can, the
// demonstration mode, first-start hints). One row each, in Spanish and English, with the key under
// which a language file may word it itself; "{1}", "{2}" and "{3}" stand for the values the caller
// gives, in order. The window takes the language file's column (MessageCatalogue::Own); the
// command line and the core's messages without a catalogue at hand use the English one.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tevarro {

enum class OwnText : std::size_t {
  NoTableImage,
  NoPictureToEncode,
  NoPictureToSave,
  NoSerialPortToSend,
  PortRefusedSettings,  // {1} port, {2} the port's reason
  PortNotFound,         // {1} device
  PortNotSerial,        // {1} device
  PortPermission,       // {1} device, {2} group
  PortInUse,            // {1} device
  PortOpenFailed,       // {1} device, {2} the system's words
  SimulatedPort,        // the description shown for the simulated decoder's port
  DemonstrationTitle,   // appended to the window title in the demonstration mode
  // The simulated decoder of a run, and stopping an operation from the window.
  SimStateInUse,         // {1} folder
  SimStateNotReserved,   // {1} folder, {2} the system's words
  SimStateNotLoaded,     // {1} the reason
  SimStateNotSaved,      // {1} the reason
  SimulatorNotStarted,   // {1} the reason
  StopOperation,
  StopOperationHint,
  StoppingOperation,
  CloseWhileBusy,
  StopAndClose,
  KeepWorking,
  UnreadEepromHint,     // beside the all-FF grid; {1} is the caption of the read button
  // The editing tools: undo, reorder and CSV of the channel list, the hex editor's go to, find
  // and compare, the terminal's options.
  Undo,
  Redo,
  SortByName,
  SortBySid,
  SortByTransponder,
  ImportCsv,
  CsvSaveFilter,
  CsvOpenFilter,
  CsvNoHeader,
  CsvBadColumns,  // {1} line, {2} cells
  CsvTooManyRows,  // {1} rows, {2} slots
  CsvNotUtf8,
  CsvUnclosedQuote,  // {1} line
  GoToAddress,
  GoToAddressPrompt,
  BadAddress,
  Find,
  FindNext,
  FindPrompt,
  FindNotFound,
  CompareWithFile,
  CompareEqual,
  CompareDiffers,  // {1} bytes, {2} rows, {3} first address
  CompareOneDiffers,  // {1} address
  VerifySummaryEqual,
  VerifySummaryDiffers,  // {1} rows, {2} first row address
  VerifySummaryOneDiffers,  // {1} row address
  JumpToFirst,
  ClearLog,
  HexView,
  Timestamps,
  MarkDirectionInSavedLog,
  // The parallel port's backends.
  NoParallelBackend,
  DirectNeedsPrivilege,      // {1} base
  DirectLockedDown,          // {1} base
  DirectNoIoPorts,           // {1} base
  DirectFailed,              // {1} base, {2} the system's words
  DirectNotOnThisProcessor,
  PpdevMissing,              // {1} device
  PpdevPermission,           // {1} device, {2} the group that owns it
  PpdevPermissionRootOnly,   // {1} device
  PpdevNoPort,               // {1} device
  PpdevBusy,                 // {1} device
  PpdevFailed,               // {1} device, {2} the system's words
  PpdevNoPortAtBase,         // {1} base
  PortTraceNotOpened,        // {1} path, {2} the system's words
  PpdevUnavailable,
  SimulatedPortOnly,
  DrainBeforeEveryRequest,  // the configuration page's check box for VaciarEnlaceJtag
  AutomaticTookDirect,       // {1} base
  PortPermissionRootOnly,  // {1} device
  PortWentAway,            // {1} device
  ReplyTooLong,            // {1} the longest reply taken
  // Files read and written ({1} the file as given; {2} the system's words where there are some).
  FileCannotOpen,
  FileCannotRead,
  FileIsAFolder,
  FileIsNotRegular,
  FileTooLarge,  // {2} the largest size taken, in bytes
  FileCannotFollowLink,
  FileCannotCreateBeside,
  FileCannotKeepMode,
  FileCannotWrite,
  FileCannotReplace,
  SaveTargetIsAFolder,
  SaveTargetIsNotRegular,
  SaveTargetProtected,
  kCount,
};

struct OwnTextRow {
  OwnText id;
  std::string_view key;  // its key in a language file
  std::string_view spanish;
  std::string_view english;
};

inline constexpr std::size_t kOwnTextCount = static_cast<std::size_t>(OwnText::kCount);

// In the order of OwnText.
extern const std::array<OwnTextRow, kOwnTextCount> kOwnTexts;

// The text of the table for a language file's locale ("es", "en", ...; empty for Spanish): the
// Spanish column for Spanish, the English one for any other language.
std::string_view OwnTextFor(OwnText id, std::string_view locale);

// text with its placeholders filled from values; a missing value leaves nothing.
std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values);
std::string FillPlaceholders(std::string_view text, std::span<const std::string> values);

// The English text of id with its placeholders filled from values.
std::string OwnMessage(OwnText id, std::initializer_list<std::string_view> values = {});

}  // namespace tevarro
