// SPDX-License-Identifier: GPL-3.0-or-later
#include "eeprom/eeprom_files.h"

#include "shell/catalogue_keys.h"
#include "shell/hex.h"
#include "shell/safe_file.h"

namespace tevarro {

namespace {

// Converts the EEPROM image to and from its three file formats and runs the load and save actions
// built on that. ReadEepromFile and WriteEepromFile pick the converter by format; the converters
// work on memory only, while ReadImage and WriteImage add the disk access. Load and Save wrap
// those two, turning a failure into an error dialog, and Load then has the fields decoded from the
// image. The dialog versions choose path and format first and end in Load or Save. A Tevarro line
// has 43 characters: "%EE=" (4), row (2), "010" (3), data (32) and the 2 that
// AppendCommandChecksum adds.
constexpr std::size_t kTevarroLineLength = 43;
constexpr std::size_t kRowDigits = 32;

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// One text line and where the next begins.
struct Line {
  std::string_view text;
  std::size_t next;
};

Line LineAt(std::string_view content, std::size_t pos) {
  std::size_t end = content.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) return {content.substr(pos), content.size()};
  std::size_t next = end + 1;
  // CR LF counts as one line end: in "A\r\nB" the end is found at 1 and next moves from 2 to 3.
  // Without this step every such file would show an empty line after each real one.
  if (content[end] == '\r' && next < content.size() && content[next] == '\n') ++next;
  return {content.substr(pos, end - pos), next};
}

// True when nothing but blanks, control characters and line ends is left from pos.
bool OnlyBlanksFrom(std::string_view content, std::size_t pos) {
  for (std::size_t i = pos; i < content.size(); ++i) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // for blanks.
    if (static_cast<unsigned char>(content[i]) > ' ') return false;
  }
  return true;
}

Message FormatError(const Message& detail) { return Message(Key::BadEepromFile) + "\n\r" + detail; }

// The extension of the file-type entry's pattern ("*.txt" gives "txt").
std::string PatternExtension(const std::string& filter, int index) {
  std::size_t pos = 0;
  // The filter alternates caption and pattern, split by '|', so entry index has its pattern after
  // 2 * index - 1 separators. In "A|*.txt|B|*.bin", entry 2 skips three and lands on "*.bin".
  for (int field = 0; field < 2 * index - 1 && pos != std::string::npos; ++field) {
    pos = filter.find('|', pos);
    if (pos != std::string::npos) ++pos;
  }
  if (pos == std::string::npos) return "txt";
  // For the last pattern find gives npos; the count is then still huge, and substr stops at the
  // end of the filter.
  std::string pattern = filter.substr(pos, filter.find('|', pos) - pos);
  auto dot = pattern.rfind('.');
  // A pattern such as "*.*" has no usable extension, as a wildcard must not end up in a file name.
  if (dot == std::string::npos || pattern.find_first_of("*?", dot) != std::string::npos) return "txt";
  return pattern.substr(dot + 1);
}

}  // namespace

std::vector<std::string_view> SplitTextLines(std::string_view content) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    Line line = LineAt(content, pos);
    lines.push_back(line.text);
    pos = line.next;
  }
  return lines;
}

std::optional<Message> ReadTevarroText(std::string_view content, EepromImage& image) {
  auto lines = SplitTextLines(content);
  // Every line is checked before any cell changes, so a bad file leaves the image as it was.
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string_view line = lines[n];
    std::string number = std::to_string(n + 1);
    if (line.size() != kTevarroLineLength) return FormatError(Message(Key::LineLengthOf) + number + Key::IsWrongLength);
    if (line.substr(0, 4) != "%EE=" || line.substr(6, 3) != "010") {
      return FormatError(Message(Key::CommandOfLine) + number + Key::IsWrongCommand);
    }
    // Index 8 is the last digit of "010" and 9 to 40 are the 32 data digits. The row digits at 4
    // and 5 are not part of this check; the second loop deals with their value.
    for (std::size_t i = 8; i < 41; ++i) {
      if (!IsUpperHex(line[i])) return FormatError(Message(Key::BadHexOnLine) + number);
    }
  }
  for (std::string_view line : lines) {
    std::int64_t row = HexToInt64(line.substr(4, 2));
    // Rows are placed by their number, not by their position in the file, so the lines may come in
    // any order and a repeated row keeps the last one. A row number past the image, such as "80"
    // (128), is skipped without an error.
    if (row >= 0 && row < EepromImage::kRows) image.SetRowText(static_cast<int>(row), line.substr(9, kRowDigits));
  }
  return std::nullopt;
}

std::string WriteTevarroText(const EepromImage& image) {
  std::string out;
  for (int r = 0; r < EepromImage::kRows; ++r) {
    out += AppendCommandChecksum("%EE=" + IntToHex(static_cast<std::uint64_t>(r), 2) + "010" + image.RowText(r));
    // Line ends stand only between the commands, so the text stops right after the last checksum.
    if (r != EepromImage::kRows - 1) out += "\r\n";
  }
  return out;
}

std::optional<Message> ReadFendralText(std::string_view content, EepromImage& image) {
  Line first = LineAt(content, 0);
  // A Tevarro file picked under the Fendral entry is recognised by its first command.
  if (first.text.size() < 5 || first.text.substr(0, 4) == "%EE=") return Message(Key::BadEepromFile);
  std::size_t pos = 0;
  // Rows have no numbers here, so position decides: the first line is row 0. Reading stops at the
  // end of the content, at trailing blanks or at the first line that is not 32 characters long;
  // rows set by then stay, and the rest of the image keeps its cells.
  for (int row = 0; row < EepromImage::kRows && pos < content.size(); ++row) {
    if (OnlyBlanksFrom(content, pos)) break;
    Line line = LineAt(content, pos);
    if (line.text.size() != kRowDigits) break;
    std::string cells;
    for (std::size_t k = 0; k < kRowDigits; k += 2) {
      std::string_view pair = line.text.substr(k, 2);
      // A pair that is not hex becomes FF, which keeps the row at 32 digits and the following
      // cells in their columns.
      cells += HexToInt64(pair) < 0 ? std::string("FF") : std::string(pair);
    }
    image.SetRowText(row, cells);
    pos = line.next;
  }
  return std::nullopt;
}

std::string WriteFendralText(const EepromImage& image) {
  std::string out;
  for (int r = 0; r < EepromImage::kRows; ++r) out += image.RowText(r) + "\r\n";
  return out;
}

std::optional<Message> ReadEepromBinary(std::string_view content, EepromImage& image) {
  // The exact size is required before the fill, which is told to take kSize bytes from the pointer
  // and knows nothing of the content's own length.
  if (content.size() != EepromImage::kSize) return FormatError(Key::WrongFileLength);
  image.FillEepromGrid(reinterpret_cast<const std::uint8_t*>(content.data()), 0, EepromImage::kSize);
  return std::nullopt;
}

std::string WriteEepromBinary(const EepromImage& image) {
  auto bytes = image.EepromBytes();
  // The size is passed explicitly because zero bytes are ordinary data here and would end a C
  // string.
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::optional<Message> ReadEepromFile(EepromFileFormat format, std::string_view content, EepromImage& image) {
  switch (format) {
    case EepromFileFormat::TevarroText: return ReadTevarroText(content, image);
    case EepromFileFormat::FendralText: return ReadFendralText(content, image);
    case EepromFileFormat::EepromBinary: return ReadEepromBinary(content, image);
  }
  return std::nullopt;
}

std::string WriteEepromFile(EepromFileFormat format, const EepromImage& image) {
  switch (format) {
    case EepromFileFormat::TevarroText: return WriteTevarroText(image);
    case EepromFileFormat::FendralText: return WriteFendralText(image);
    case EepromFileFormat::EepromBinary: return WriteEepromBinary(image);
  }
  return std::string();
}

EepromFiles::EepromFiles(EepromImage& image, EepromFields& fields, SharedFileDialogs& file_dialogs,
                         DialogHost& dialogs, const MessageCatalogue& catalogue)
    : image_(image), fields_(fields), file_dialogs_(file_dialogs), dialogs_(dialogs), catalogue_(catalogue) {}

// A failure in either stage, file access or format, puts its message into error. The size limit
// keeps a wrongly picked large file from being read into memory.
bool EepromFiles::ReadImage(const std::string& path, EepromFileFormat format, EepromImage& image, Message& error) {
  std::string content;
  if (!ReadWholeFile(path, content, error, kMaxEepromFileBytes)) {
    return false;
  }
  if (auto format_error = ReadEepromFile(format, content, image)) {
    error = *format_error;
    return false;
  }
  return true;
}

bool EepromFiles::WriteImage(const std::string& path, EepromFileFormat format, const EepromImage& image,
                             Message& error) {
  if (WriteFileSafely(path, WriteEepromFile(format, image), error)) return true;
  return false;
}

bool EepromFiles::Load(const std::string& path, EepromFileFormat format) {
  Message error;
  const bool ok = ReadImage(path, format, image_, error);
  if (!ok) dialogs_.ShowError(error);
  // Decoding sets every field from the image, so text typed into a box but not yet written by
  // Leave is replaced, also after a failed load.
  fields_.DecodeEepromFields();
  return ok;
}

bool EepromFiles::Save(const std::string& path, EepromFileFormat format) {
  Message error;
  if (WriteImage(path, format, image_, error)) return true;
  dialogs_.ShowError(error);
  return false;
}

bool EepromFiles::LoadWithDialog() {
  auto choice = file_dialogs_.Open(catalogue_.Text(Key::EepromFileFilter), 1);
  if (!choice || choice->path.empty()) return false;
  // The index is cast to EepromFileFormat below, so it must be 1 to 3; other values fall back to
  // TevarroText.
  if (choice->filter_index < 1 || choice->filter_index > 3) choice->filter_index = 1;
  return Load(choice->path, static_cast<EepromFileFormat>(choice->filter_index));
}

bool EepromFiles::SaveWithDialog() {
  const std::string filter = catalogue_.Text(Key::EepromFileFilter);
  auto choice = file_dialogs_.Save(filter, "", save_filter_index_);
  if (!choice || choice->path.empty()) return false;
  int index = (choice->filter_index >= 1 && choice->filter_index <= 3) ? choice->filter_index : 1;
  // The entry is remembered before the write, so the next save dialog starts there even if this
  // save fails. A cancelled dialog returns earlier and leaves it alone.
  save_filter_index_ = index;
  std::string path = choice->path;
  // A name typed without an extension takes the chosen entry's, so a binary save is not "*.txt".
  auto slash = path.find_last_of('/');
  // Only the last path component is searched for a dot: "/a.b/dump" still gets an extension,
  // although its folder name contains one.
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.find('.') == std::string::npos) path += "." + PatternExtension(filter, index);
  return Save(path, static_cast<EepromFileFormat>(index));
}

}  // namespace tevarro
