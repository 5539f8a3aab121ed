// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own texts, beside the catalogue: situations the catalogue has no text for (the
// serial port's failures on Linux, states the window never reaches but a command can, the
// demonstration mode, first-start hints). One row each, in Spanish and English, with the key under
// which a language file may word it itself; "{1}", "{2}" and "{3}" stand for the values the caller
// gives, in order. A host renders them with its catalogue (MessageCatalogue::Own: the column of the
// language file's locale, or the file's own wording).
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
  Credits,              // the contributors of the "Acerca de..." page, separated by "|"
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
  NoTableAtPosition,  // {1} TCS or TPT, {2} the position asked for, {3} the positions the image has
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
  NoPortServes,              // what serves the parallel port: nothing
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
  DirectServesPort,          // {1} base
  ParallelAccessCaption,     // the configuration page's label of AccesoParalelo
  ParallelAccessHint,
  DrainBeforeEveryRequest,  // the configuration page's check box for VaciarEnlaceJtag
  AutomaticTookDirect,       // {1} base
  PortPermissionRootOnly,  // {1} device
  PortWentAway,            // {1} device
  ReplyTooLong,            // {1} the longest reply taken
  SerialPortNotOpen,
  SerialWriteFailed,       // {1} device, {2} the system's words
  // Who holds the decoder's links, and a start refused because of it.
  LinksBusy,               // {1} one of the holders below
  HolderEepromTransfer,
  HolderTerminal,
  HolderFirmwareUpload,
  HolderPortCheck,
  HolderParallelReadBack,
  HolderJtag,
  HolderDoctor,
  HolderBackup,
  HolderRestore,
  // The serial operations: the port check's two answers, what a stop left done and undone, an
  // upload given up.
  ParallelPortGood,
  ParallelPortFaulty,
  EepromStoppedRead,         // {1} rows read, {2} rows not read
  EepromStoppedWritten,      // {1} rows written, {2} rows not written
  EepromStoppedVerified,     // {1} rows verified, {2} rows not verified
  EepromStoppedNoneRead,     // {1} rows not read
  EepromStoppedNoneWritten,  // {1} rows not written
  EepromStoppedNoneVerified, // {1} rows not verified
  UploadStopped,             // {1} bytes sent, {2} bytes in all, {3} the address of the first byte not sent
  UploadAbandoned,           // {1} failed bytes, {2} bytes sent, {3} bytes in all
  UploadRecoveryAbandoned,   // {1} the byte position, {2} bytes in all
  TerminalStopped,           // {1} commands sent
  FirmwareTooShort,          // {1} file, {2} its size, {3} the size needed (hex)
  UnknownError,            // in place of the system's words when it gave none
  // The bench doctor: its dialog, its checks and what each says it saw.
  DoctorButton,
  DoctorTitle,
  DoctorColumnCheck,
  DoctorColumnResult,
  DoctorColumnText,
  DoctorCheckSerialPort,
  DoctorCheckSerialMonitor,
  DoctorCheckParallelPort,
  DoctorCheckJtagIdcode,
  DoctorCheckJtagChain,
  DoctorCheckJtagLink,
  DoctorVerdictOk,
  DoctorVerdictWarn,
  DoctorVerdictFail,
  DoctorVerdictSkipped,
  DoctorVerdictRunning,
  DoctorVerdictPending,
  DoctorStop,
  DoctorClose,
  DoctorRunAgain,
  DoctorCopy,
  DoctorSummaryRunning,
  DoctorSummaryPassed,
  DoctorSummaryFailed,  // {1} failed, {2} checks
  DoctorSummaryStopped,
  DoctorLeftOut,
  DoctorStopped,
  DoctorAfterFailure,  // {1} the check
  DoctorSerialOpen,  // {1} device, {2} baud, {3} frame and flow
  DoctorSerialShared,  // {4} the other programs
  DoctorNoPortChosen,
  DoctorPortNotFound,  // {1} device
  DoctorPortNotSerial,  // {1} device
  DoctorPortNextLogin,  // {1} device, {2} group
  DoctorPortPermission,  // {1} device, {2} group
  DoctorPortRootOnly,  // {1} device
  DoctorPortHeld,  // {1} device, {2} the programs
  DoctorPortHeldUnseen,  // {1} device
  DoctorPortOpenFailed,  // {1} device, {2} baud, {3} frame, {4} the system's words
  DoctorMonitorOk,  // {1} the command
  DoctorMonitorSilent,  // {1} seconds, {2} baud
  DoctorMonitorGarbage,  // {1} bytes, {2} the first of them, {3} baud, {4} frame
  DoctorMonitorRefused,
  DoctorMonitorNoLineEnd,  // {1} bytes
  DoctorMonitorNotSent,  // {1} why
  DoctorLptOk,  // {1} base, {2} backend
  DoctorLptConstant,  // {1} base, {2} backend, {3} the byte
  DoctorLptWrongBits,  // {1} base, {2} backend, {3} bit mask
  DoctorIdcodeOk,  // {1} reads, {2} code, {3} processor
  DoctorTdoStuckHigh,  // {1} reads
  DoctorTdoStuckLow,  // {1} reads
  DoctorIdcodeUnstable,  // {1} codes, {2} reads, {3} some of them, {4} DuracionTCK
  DoctorIdcodeShifted,  // {1} code, {2} processor, {3} bits
  DoctorIdcodeUnknown,  // {1} code, {2}-{4} its fields
  DoctorIdcodeMalformed,  // {1} code
  DoctorChainOne,
  DoctorChainMany,  // {1} devices
  DoctorChainNone,
  DoctorChainTdoHigh,
  DoctorChainLost,  // {1} clocks
  DoctorLinkOk,  // {1} the word
  DoctorLinkSilent,  // {1} WStartBits, {2} DuracionTCK
  DoctorNotRun,  // {1} why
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
  SettingsFileKept,  // {1} why the file could not be read
  NothingWritten,    // {1} why
  JpegEncoderFailed,  // {1} the encoder's words
  // A key or a value the settings file's validating setter refuses ({1} the key, {2} the value).
  SettingUnknownKey,          // {1}
  SettingNotANumber,          // {1}, {2}
  SettingOutOfRange,          // {1}, {2}, {3} lowest, {4} highest
  SettingBelowBound,          // {1}, {2}, {3} lowest
  SettingNotInList,           // {1}, {2}, {3} the last position
  SettingNotACheckState,      // {1}, {2}
  SettingNotHex,              // {1}, {2}, {3} digits
  SettingNotDigits,           // {1}, {2}, {3} digits
  SettingNotParallelAccess,   // {1}, {2}
  SettingValueNotOneLine,     // {1}
  SettingNotAFileName,        // {1}, {2}
  SettingSameSatelliteNames,  // {1} the name
  SettingSameTablePositions,  // {1} the position
  // The simulated decoder as the command line serves it.
  SimNotStarted,      // {1} why
  SimLinkNotALink,    // {1} the link's path
  SimLinkFailed,      // {1} the link's path, {2} the system's words
  SimServing,         // {1} the device
  // The data directory ({1} the folder; {2} the settings file's name, or the system's words).
  DataDirMissing,           // {1}
  DataDirCannotCreate,      // {1}, {2} the system's words
  DataDirNotAFolder,        // {1}
  DataDirLacksLanguage,     // {1}, {2}
  DataDirLacksSymbolRates,  // {1}, {2}
  DataDirLacksBoth,         // {1}, {2}
  DataDirBesideProgram,
  DataDirNoShippedCopy,     // {1} the places looked in
  DataDirShippedCopyLacks,  // {1} the shipped copy, {2}
  // Flash-chip files: why one is not used ({1} the file, {2} the reason, one of the next).
  ChipFileRefused,
  ChipFileBadNumber,         // {1} key, {2} value
  ChipFileBadBlockCount,     // {1} value
  ChipFileMissingBlock,      // {1} key, {2} NumBlocks
  ChipFileBadOffset,         // {1} key, {2} value
  ChipFileOffsetsNotRising,  // {1} key, {2} value, {3} the key before, {4} its value
  FlashBlockTooLarge,        // {1} the block, {2} its size, {3} the largest the trap's buffer takes
  // The JTAG operations.
  JtagBusy,
  TrapNotStarted,
  TrapFileEmpty,        // {1} path
  TrapFileTooShort,     // {1} path, {2} its size, {3} the routine's size
  TrapFileIsSimulated,  // {1} path
  TableVerificationPassed,
  ReadTwiceOption,
  ReadTwiceDiffer,       // {1} differing bytes, {2} the first address
  JtagReadAndLeft,       // {1}-{2} read, {3}-{4} not
  JtagNothingRead,       // {1}-{2}
  FlashWrittenAndLeft,   // {1}-{2} written, {3}-{4} not
  FlashNothingWritten,   // {1}-{2}
  MemoryWrittenAndLeft,  // {1}-{2} written, {3}-{4} not
  MemoryNothingWritten,  // {1}-{2}
  EepromNothingWritten,  // {1}-{2}
  BlocksErasedAndLeft,   // {1}-{2} erased, {3}-{4} not
  NoBlockErased,         // {1}-{2}
  IgnoredBlocksNotWritten,  // {1} how many, {2} their addresses
  BlockRetriesExhausted,    // {1} the block, {2} tries
  FlashRangePastChip,       // {1}-{2} the range, {3} the chip, {4}-{5} its addresses
  ChipPastAddressSpace,     // {1} the chip, {2} its start, {3} its size in bytes
  RamRangeIntoFlash,        // {1}-{2} the range, {3} the chip, {4}-{5} its addresses
  NoChipDefinition,         // {1} the chip
  ChipEraseTarget,          // {1} the chip, {2} its type, {3}-{4} its addresses, {5} KiB
  ChipEraseTargetAt,        // {1} the chip, {2} its type, {3} its start (no block layout known)
  // The backup set, the restore and the workshop record ({1} the set's folder unless said).
  BackupAction,
  RestoreAction,
  BackupFolderTitle,
  RestoreFolderTitle,
  SetDirNotEmpty,
  SetDirNotFolder,
  SetDirCannotCreate,       // {2} the system's words
  SetDamaged,               // {2} why, one of the next
  SetNoSums,
  SetSumsBadLine,           // {1} the line number
  SetSumsUnknownFile,       // {1} the name it gives
  SetSumsMissingFile,       // {1} the image
  SetSumMismatch,           // {1} the image
  SetSizeMismatch,          // {1} the image, {2} its size, {3} the manifest's
  SetCrcMismatch,           // {1} the image
  SetManifestMissing,       // {1} section, {2} key
  SetManifestBadValue,      // {1} section, {2} key, {3} value
  SetWriteFailed,           // {2} why
  BackupStarting,
  BackupReading,            // {1} memory, {2}-{3} range, {4} the read's number
  BackupReadsDiffer,        // {1} memory, {2} blocks, {3} the first
  BackupNeverSame,          // {1} memory, {2} the block, {3} reads
  BackupUnknownProcessor,   // {1} the code read
  PartReadFailed,           // {1} memory, {2} why
  BackupFailed,             // {1} why
  BackupWriting,
  BackupDone,
  BackupStopped,
  EepromOverSerialUnavailable,
  RestoreStarting,          // {2} memories, {3} when the set was made
  RestoreStartingDry,       // {2} memories, {3} when the set was made
  RestoreRefused,           // {1} why
  RestoreFailed,            // {1} why
  RestoreForced,            // {1} what differs
  RestoreProcessorDiffers,  // {1} the decoder's, {2} the set's
  RestoreLayoutDiffers,     // {1} memory, {2} the set's chip and range, {3} the configured one
  RestoreComparing,         // {1} memory
  RestoreEqual,             // {1} memory
  RestoreBlocksDiffer,      // {1} memory, {2} blocks, {3} bytes
  RestoreRowsDiffer,        // {1} memory, {2} rows, {3} bytes
  RestoreNothingToDo,
  RestoreConfirm,           // {1} ranges, {2} bytes, {3} the folder
  RestoreConfirmTitle,
  RestorePlanRow,  // {1} memory, {2}-{3} range, {4} bytes
  RestoreDeclined,
  RestoreWriteFailed,       // {1} memory, {2} why
  RestoreVerifying,         // {1} memory
  RestoreVerified,          // {1} memory
  RestoreVerifyDiffers,     // {1} memory, {2} blocks, {3} the first
  RestoreStopped,           // {1} flash blocks written, {2} EEPROM rows
  RestoreDone,
  RestoreLogUnwritable,     // {1} why
  JobRecordUnwritable,      // {1} why
  UploadNoTarget,           // the address list has nothing chosen
  // Defaults restored, the terminal's line end, and what each button of the pages does.
  DefaultsQuestion,
  DefaultsChangeLine,
  DefaultsNothingToChange,
  OptionTicked,
  OptionNotTicked,
  GroupSetting,
  LineEndingCaption,
  LineEndingNone,
  LineEndingCr,
  LineEndingLf,
  LineEndingCrLf,
  LineEndingHint,
  HintWithShortcut,
  EepromReceiveHint,
  EepromSendHint,
  EepromVerifyHint,
  EepromClearHint,
  EepromLoadHint,
  EepromSaveHint,
  UndoHint,
  RedoHint,
  GoToAddressHint,
  FindHint,
  FindNextHint,
  CompareWithFileHint,
  HexTypingHint,
  FirmwareSendHint,
  CheckLptHint,
  JtagReceiveHint,
  JtagSendHint,
  CpuCodeHint,
  EraseChipHint,
  TableReadHint,
  TableSaveHint,
  TableMoveHint,
  TableDeleteHint,
  TableEditHint,
  TableSearchHint,
  TableCopyHint,
  TableCutHint,
  TablePasteHint,
  TableAppendHint,
  ChannelSortHint,
  TerminalClearHint,
  DefaultValuesHint,
  // Progress and the messages that say what to do next.
  LogLineRepeated,          // {1} the line, {2} how many times in a row
  SpeedKilobytes,           // {1} whole KB/s, {2} the two decimals
  SecondsLeft,              // {1} whole seconds
  ReplyWaitLeft,            // {1} seconds until the no-reply time-out
  UploadAbandonedBusy,      // {1} failed bytes, {2} the byte position, {3} bytes in all
  TrapCommandNotDone,       // {1} the command (one of the next five), {2} the address, {3} polls
  TrapCommandEraseBlock,
  TrapCommandEraseChip,
  TrapCommandProgram,
  TrapCommandReadEeprom,
  TrapCommandWriteEeprom,
  TrapCommandFailedAt,      // {1} the command, {2} the address (the link failed before the poll)
  BlockFailureAnswers,      // {1}-{2} the block, {3} what the block holds now (one of the next three)
  BlockLeftHalfWritten,
  BlockLeftDiffering,
  BlockLeftUnknown,
  OpenAsOtherFormat,        // {1} file, {2} the format chosen, {3} why it was refused, {4} the format that reads it
  SettingNotADevicePath,  // {1} key, {2} value
  VerboseDataFolders,  // {1} the data directory, {2} the shipped one beneath it or -
  VerboseSerialOpened,  // {1} the device, {2} its parameters
  VerboseParallelBackend,  // {1} the backend
  NoReplyOnPort,  // {1} the device
  PortPathKeyHint,  // {1} the path given
  // Guarded writes and unsaved work
  WriteConfirm,
  WriteConfirmTarget,       // {1} the memory
  WriteConfirmRange,        // {1}-{2} the addresses
  WriteConfirmCount,        // {1} the bytes
  WriteConfirmSource,       // {1} where they come from
  WriteSourceFile,          // {1} the file's name
  WriteSourceEdited,
  WriteSourceRead,
  WriteTargetEepromSerial,
  WriteTargetEepromJtag,
  WriteTargetFlash,         // {1} the chip, {2} its type
  WriteTargetRam,
  WriteTargetLoader,        // {1} the loader command
  WriteSourceChannelList,
  EepromNeverRead,          // {1} "Recibir", {2} "Leer Archivo..."
  EepromAllFF,
  EepromForceHint,
  EepromBackupFirst,        // {1} the backups folder
  EepromBackupSaved,        // {1} the file
  EepromBackupReadFailed,   // {1} the read's reason
  EepromBackupSaveFailed,   // {1} the file, {2} the reason
  EepromBackupStopped,
  HolderEepromWrite,
  ChipEraseFinished,        // {1} the chip, {2} its type, {3}-{4} its addresses
  UnsavedEeprom,
  UnsavedTables,
  UnsavedPicture,
  UnsavedChangesIn,         // {1} the holders with changes
  UnsavedBeforeClose,
  UnsavedBeforeLoad,
  UnsavedBeforeReceive,
  UnsavedAnd,
  UnsavedQuestionTitle,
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

}  // namespace tevarro
