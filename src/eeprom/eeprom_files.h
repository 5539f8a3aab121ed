// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three EEPROM file formats: TevarroText (the 128 "%EE=" write commands, one per line),
// FendralText (bare 32-digit rows) and EepromBinary (the 2048 bytes), with the "Leer Archivo..."
// and "Guardar como..." actions that pick the format by the dialog's file-type entry.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_image.h"
#include "shell/file_dialogs.h"
#include "shell/host.h"
#include "shell/message_catalogue.h"

namespace tevarro {

// The largest EEPROM file any of the formats makes is under 6 KiB; far beyond is no EEPROM file.
inline constexpr std::uint64_t kMaxEepromFileBytes = 64 * 1024;

// Numbered as the entries of the file-type list (Key::EepromFileFilter).
enum class EepromFileFormat { TevarroText = 1, FendralText = 2, EepromBinary = 3 };

// Reads content into the image. On a format error returns the dialog text and, for TevarroText,
// EepromBinary and a bad first FendralText line, leaves the image untouched.
std::optional<Message> ReadEepromFile(EepromFileFormat format, std::string_view content, EepromImage& image);
// The file's bytes for the image.
std::string WriteEepromFile(EepromFileFormat format, const EepromImage& image);

std::optional<Message> ReadTevarroText(std::string_view content, EepromImage& image);
std::string WriteTevarroText(const EepromImage& image);
std::optional<Message> ReadFendralText(std::string_view content, EepromImage& image);
std::string WriteFendralText(const EepromImage& image);
std::optional<Message> ReadEepromBinary(std::string_view content, EepromImage& image);
std::string WriteEepromBinary(const EepromImage& image);

// The text lines of a file: CR LF, LF or CR end a line; a final line end adds no empty line.
std::vector<std::string_view> SplitTextLines(std::string_view content);

class EepromFiles {
 public:
  EepromFiles(EepromImage& image, EepromFields& fields, SharedFileDialogs& file_dialogs, DialogHost& dialogs,
              const MessageCatalogue& catalogue);

  // "Leer Archivo...": open dialog, the chosen entry's reader, then the fields decoded again.
  // True when a file was chosen and loaded.
  bool LoadWithDialog();
  // "Guardar como...": save dialog starting at the entry last used, the chosen entry's writer.
  // True when a file was chosen and written.
  bool SaveWithDialog();

  // Loads path in format; a failure is shown as an error dialog. Fields are decoded in any case.
  bool Load(const std::string& path, EepromFileFormat format);
  // Writes path safely in format; a failure is shown as an error dialog.
  bool Save(const std::string& path, EepromFileFormat format);

  // Reads path (at most kMaxEepromFileBytes) in format into image; false with the file layer's or
  // the reader's message. The image is left as the reader leaves it.
  static bool ReadImage(const std::string& path, EepromFileFormat format, EepromImage& image, Message& error);
  // Writes image to path safely in format; false with the reason.
  static bool WriteImage(const std::string& path, EepromFileFormat format, const EepromImage& image, Message& error);

  int save_filter_index() const { return save_filter_index_; }

 private:
  EepromImage& image_;
  EepromFields& fields_;
  SharedFileDialogs& file_dialogs_;
  DialogHost& dialogs_;
  const MessageCatalogue& catalogue_;
  int save_filter_index_ = 1;
};

}  // namespace tevarro
