// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A backup set: the whole of a decoder's memories in one folder, as a backup writes it and a
// restore checks it.
//
//   eeprom.bin flash1.bin flash2.bin   the memories, raw
//   backup.ini                         when, by which version, from which processor and board, and
//                                      each memory's start, size, chip, CRC-32 and how it was read
//   backup.log                         the run's log lines with their times
//   SHA256SUMS                         the three images, as sha256sum -c checks them; written last,
//                                      so a set without it is one that did not finish
//
// A set comes from outside as often as from this bench: its files decide no path (only the three
// names above are ever opened, never a name read from a file) and are not followed through links.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/message.h"

namespace tevarro {

enum class SetPart : std::uint8_t { Eeprom, Flash1, Flash2 };
inline constexpr std::array<SetPart, 3> kSetParts = {SetPart::Eeprom, SetPart::Flash1, SetPart::Flash2};
inline constexpr std::uint32_t kEepromBytes = 2048;

// "eeprom", "flash1", "flash2": the section of backup.ini and the word scripts use.
std::string_view PartName(SetPart part);
// "eeprom.bin", "flash1.bin", "flash2.bin".
std::string_view PartFile(SetPart part);
// The flash chip number of a flash part (1 or 2), 0 for the EEPROM.
int ChipNumber(SetPart part);
inline std::size_t Index(SetPart part) { return static_cast<std::size_t>(part); }

inline constexpr std::string_view kManifestFile = "backup.ini";
inline constexpr std::string_view kSumsFile = "SHA256SUMS";
inline constexpr std::string_view kBackupLogFile = "backup.log";
inline constexpr std::string_view kRestoreLogFile = "restore.log";

struct PartEntry {
  std::uint32_t start = 0;  // EEPROM offset, or the flash chip's start address
  std::uint32_t size = 0;
  std::string chip;         // the chip file's name (flash only)
  std::uint32_t crc32 = 0;
  bool read_twice = true;   // every byte agreed in two reads
};

struct BackupManifest {
  std::string created;  // UTC, ISO 8601
  std::string version;  // the program's
  std::string processor;
  std::uint32_t idcode = 0;
  std::string model;
  std::array<PartEntry, 3> parts;
};

struct BackupSet {
  BackupManifest manifest;
  std::array<std::vector<std::uint8_t>, 3> images;
};

// The files' texts as written.
std::string ManifestText(const BackupManifest& manifest);
std::string Sha256SumsText(const BackupSet& set);

// Why dir cannot take a new set: it is not a folder, or not empty. Empty when it can (a folder
// that does not exist yet can).
std::optional<Message> BackupDirRefusal(const std::string& dir);

// Writes the set into dir (created when missing, with the folders above it), each file safely:
// the images, backup.ini, backup.log, and SHA256SUMS last. When a file cannot be written, those
// already written are removed again, and the folders it made: no set is left that looks whole.
bool WriteBackupSet(const std::string& dir, const BackupSet& set, std::string_view log_text, Message& error);

// Reads the set in dir and checks it whole: SHA256SUMS lists exactly the three images and each
// matches its sum, backup.ini holds every key with a valid value, each image has the size and
// CRC-32 backup.ini gives (and the EEPROM 2048 bytes). The reason it is damaged or incomplete, or
// empty when the set is sound (then set holds it).
std::optional<Message> ReadBackupSet(const std::string& dir, BackupSet& set);

// The folder path with its separator.
std::string SetPath(const std::string& dir, std::string_view file);

}  // namespace tevarro
