// SPDX-License-Identifier: GPL-3.0-or-later
#include "workshop/backup_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "jtag/crc32.h"
#include "shell/hex_text.h"
#include "shell/ini_file.h"
#include "shell/safe_file.h"
#include "workshop/sha256.h"

namespace tevarro {

namespace {

namespace fs = std::filesystem;

// backup.ini and SHA256SUMS are a few hundred bytes; anything much larger is not one.
constexpr std::uint64_t kMaxTextFileBytes = 64 * 1024;
// The largest flash chip a set may hold: far above any chip these boards carry.
constexpr std::uint32_t kMaxImageBytes = 64u << 20;

std::string Hex8(std::uint32_t v) { return IntToHex(v, 8); }

// The error number is passed in because errno can change with the next library call.
Message SystemError(OwnText what, const std::string& path, int error_number) {
  return Message(what, {PrintablePath(path), std::string(std::strerror(error_number))});
}

// Reads a regular file of the set, never through a link, of at most max_bytes.
std::optional<Message> ReadSetFile(const std::string& path, std::uint64_t max_bytes, std::string& bytes) {
  // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a link. O_NONBLOCK
  // keeps it from waiting on a pipe that has no writer; the check for a regular file then refuses
  // the pipe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return errno == ELOOP ? SystemError(OwnText::FileCannotFollowLink, path, errno)
                          : SystemError(OwnText::FileCannotOpen, path, errno);
  }
  struct stat st {};
  // The open descriptor is examined, not the path, so the file checked is the one read even if the
  // name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Message(OwnText::FileIsNotRegular, {PrintablePath(path)});
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return Message(OwnText::FileTooLarge, {PrintablePath(path), std::to_string(max_bytes)});
  }
  bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    // A signal interrupted the read before any data came; it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may overwrite errno.
      const int why = errno;
      ::close(fd);
      return SystemError(OwnText::FileCannotRead, path, why);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The file may have shrunk since fstat; the buffer is cut to what was really read.
  bytes.resize(done);
  ::close(fd);
  return std::nullopt;
}

// Hexadecimal of 1 to max_digits digits, either case.
std::optional<std::uint32_t> ParseHex(std::string_view text, std::size_t max_digits) {
  // Digits alone are accepted: a sign, a blank or a "0x" prefix makes the whole text invalid.
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  // Eight digits reach 0xFFFFFFFF at most, so this matters when max_digits is larger.
  if (v > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

// Reads typed values and remembers the first thing that went wrong, so ParseManifest can read
// several keys in a row and ask for the failure once. It keeps a reference to the IniFile, which
// must outlive it.
class ManifestReader {
 public:
  explicit ManifestReader(const IniFile& ini) : ini_(ini) {}

  // A missing key is a failure, while a key with an empty value is returned as an empty string.
  std::optional<std::string> Text(const std::string& section, const std::string& key) {
    if (!ini_.HasKey(section, key)) {
      Fail(Message(OwnText::SetManifestMissing, {section, key}));
      return std::nullopt;
    }
    return ini_.ReadString(section, key, "");
  }
  // digits is the most allowed, and with exact also the number required: for 8, "1F" passes
  // normally but exact wants "0000001F".
  std::optional<std::uint32_t> Hex(const std::string& section, const std::string& key, std::size_t digits,
                                   bool exact = false) {
    const auto text = Text(section, key);
    if (!text) return std::nullopt;
    const auto v = ParseHex(*text, digits);
    if (!v || (exact && text->size() != digits)) {
      Fail(Message(OwnText::SetManifestBadValue, {section, key, PrintablePath(*text)}));
      return std::nullopt;
    }
    return v;
  }
  std::optional<bool> Flag(const std::string& section, const std::string& key) {
    const auto text = Text(section, key);
    if (!text) return std::nullopt;
    if (*text != "0" && *text != "1") {
      Fail(Message(OwnText::SetManifestBadValue, {section, key, PrintablePath(*text)}));
      return std::nullopt;
    }
    return *text == "1";
  }
  const std::optional<Message>& failure() const { return failure_; }

 private:
  void Fail(Message why) {
    // Later failures are dropped, so the message names the first bad key in reading order.
    if (!failure_) failure_ = std::move(why);
  }
  const IniFile& ini_;
  std::optional<Message> failure_;
};

// The value_or defaults are placeholders that let reading go on. They do not pass for real values,
// because a recorded failure is returned at the end. m may be partly filled when a message comes
// back.
std::optional<Message> ParseManifest(const std::string& text, BackupManifest& m) {
  const IniFile ini = IniFile::FromText(text);
  ManifestReader read(ini);
  const std::string head = "Backup";
  m.created = read.Text(head, "Created").value_or("");
  m.version = read.Text(head, "Version").value_or("");
  m.processor = read.Text(head, "Processor").value_or("");
  m.idcode = read.Hex(head, "Idcode", 8, true).value_or(0);
  m.model = read.Text(head, "Model").value_or("");
  for (SetPart part : kSetParts) {
    const std::string section(PartName(part));
    PartEntry& e = m.parts[Index(part)];
    e.start = read.Hex(section, "Start", 8).value_or(0);
    e.size = read.Hex(section, "Size", 8).value_or(0);
    if (part != SetPart::Eeprom) e.chip = read.Text(section, "Chip").value_or("");
    e.crc32 = read.Hex(section, "Crc32", 8, true).value_or(0);
    e.read_twice = read.Flag(section, "ReadTwice").value_or(false);
    // Leaves before the size check, so a missing Size is reported as missing and not as a bad
    // value of 0. Failures in the head section also end the loop here, at the first part.
    if (read.failure()) break;
    // The EEPROM must be exactly 2048 bytes from 0. A flash chip must be non-empty, at most 64 MiB
    // and end within 32 bits. The sum is made in 64 bits: 0xFFFFF000 + 0x1000 is 0x100000000 and
    // allowed, where 32 bits would wrap to 0.
    const bool size_ok = part == SetPart::Eeprom ? e.start == 0 && e.size == kEepromBytes
                                                 : e.size != 0 && e.size <= kMaxImageBytes &&
                                                       std::uint64_t{e.start} + e.size <= (std::uint64_t{1} << 32);
    if (!size_ok) {
      return Message(OwnText::SetManifestBadValue,
                     {section, "Size", IntToHex(e.size, 1)});
    }
  }
  return read.failure();
}

// SHA256SUMS: one "SUM  NAME" (or "SUM *NAME") line per image, nothing else.
std::optional<Message> ParseSums(const std::string& text, std::array<std::string, 3>& sums) {
  std::size_t line_number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The last line may lack its newline; at then moves to the end of the text and the loop stops.
    at = end == std::string::npos ? text.size() : end + 1;
    ++line_number;
    if (line.empty()) continue;
    // 64 digits, two separator characters and at least one character of name make 67. The length
    // is tested first, so the indexes after it exist.
    bool hex = line.size() > 66 && (line[65] == ' ' || line[65] == '*') && line[64] == ' ';
    for (std::size_t i = 0; hex && i < 64; ++i) {
      const char c = line[i];
      hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    if (!hex) return Message(OwnText::SetSumsBadLine, {std::to_string(line_number)});
    const std::string name = line.substr(66);
    bool known = false;
    for (SetPart part : kSetParts) {
      if (name != PartFile(part)) continue;
      // A second sum for the same image is refused, whether or not it agrees with the first. This
      // relies on the caller passing in empty strings.
      if (!sums[Index(part)].empty()) return Message(OwnText::SetSumsBadLine, {std::to_string(line_number)});
      std::string sum = line.substr(0, 64);
      // Sums are compared as text later, so they are kept in one case.
      for (char& c : sum) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
      sums[Index(part)] = sum;
      known = true;
    }
    if (!known) return Message(OwnText::SetSumsUnknownFile, {PrintablePath(name)});
  }
  // A set needs a sum for each of the three images; an empty entry means its line was not there.
  for (SetPart part : kSetParts) {
    if (sums[Index(part)].empty()) return Message(OwnText::SetSumsMissingFile, {std::string(PartFile(part))});
  }
  return std::nullopt;
}

// The folders create_directories would make for dir, outermost first.
std::vector<fs::path> MissingFolders(const fs::path& dir) {
  std::vector<fs::path> missing;
  std::error_code ec;
  // Walks up from dir to the first thing that exists: for a/b/c with a present, the result is a/b,
  // then a/b/c. symlink_status does not follow links, so a link with no target counts as existing.
  for (fs::path p = dir; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
    missing.insert(missing.begin(), p);
    // The root is its own parent, so without this the walk would not end there.
    if (p == p.parent_path()) break;
  }
  return missing;
}

}  // namespace

// These names are also the manifest's section names, which ParseManifest looks up, so changing one
// makes sets already written unreadable.
std::string_view PartName(SetPart part) {
  switch (part) {
    case SetPart::Eeprom: return "eeprom";
    case SetPart::Flash1: return "flash1";
    case SetPart::Flash2: return "flash2";
  }
  return "";
}

std::string_view PartFile(SetPart part) {
  switch (part) {
    case SetPart::Eeprom: return "eeprom.bin";
    case SetPart::Flash1: return "flash1.bin";
    case SetPart::Flash2: return "flash2.bin";
  }
  return "";
}

int ChipNumber(SetPart part) { return part == SetPart::Flash1 ? 1 : part == SetPart::Flash2 ? 2 : 0; }

// Adds a slash when dir lacks one: "a" and "a/" both give "a/flash1.bin". An empty dir gives the
// bare file name.
std::string SetPath(const std::string& dir, std::string_view file) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + std::string(file);
}

// Must stay in step with ParseManifest, which wants eight digits for Idcode and Crc32 and a Chip
// key for flash alone. Size is written without padding, so the EEPROM's 2048 bytes appear as 800.
std::string ManifestText(const BackupManifest& m) {
  std::string text = "[Backup]\n";
  text += "Created=" + m.created + "\n";
  text += "Version=" + m.version + "\n";
  text += "Processor=" + m.processor + "\n";
  text += "Idcode=" + Hex8(m.idcode) + "\n";
  text += "Model=" + m.model + "\n";
  for (SetPart part : kSetParts) {
    const PartEntry& e = m.parts[Index(part)];
    text += "\n[" + std::string(PartName(part)) + "]\n";
    text += "Start=" + (part == SetPart::Eeprom ? IntToHex(e.start, 3) : Hex8(e.start)) + "\n";
    text += "Size=" + IntToHex(e.size, 1) + "\n";
    if (part != SetPart::Eeprom) text += "Chip=" + e.chip + "\n";
    text += "Crc32=" + Hex8(e.crc32) + "\n";
    text += std::string("ReadTwice=") + (e.read_twice ? "1" : "0") + "\n";
  }
  return text;
}

std::string Sha256SumsText(const BackupSet& set) {
  std::string text;
  for (SetPart part : kSetParts) {
    // Two spaces between sum and name is the form sha256sum writes and can check.
    text += Sha256Hex(set.images[Index(part)]) + "  " + std::string(PartFile(part)) + "\n";
  }
  return text;
}

// A folder that does not exist yet is accepted, as WriteBackupSet makes it. A link to a folder
// counts as the folder, since status follows links.
std::optional<Message> BackupDirRefusal(const std::string& dir) {
  std::error_code ec;
  const fs::file_status st = fs::status(dir, ec);
  if (!fs::exists(st)) return std::nullopt;
  if (!fs::is_directory(st)) return Message(OwnText::SetDirNotFolder, {PrintablePath(dir)});
  // A folder whose contents cannot be listed is refused as if it were not empty.
  if (!fs::is_empty(dir, ec) || ec) return Message(OwnText::SetDirNotEmpty, {PrintablePath(dir)});
  return std::nullopt;
}

bool WriteBackupSet(const std::string& dir, const BackupSet& set, std::string_view log_text, Message& error) {
  if (auto refusal = BackupDirRefusal(dir)) {
    error = *refusal;
    return false;
  }
  // Worked out before anything is created, because afterwards undo could not tell new folders from
  // old ones.
  const std::vector<fs::path> made = MissingFolders(dir);
  std::error_code ec;
  // create_directories also returns false when there was nothing to make, so the error code
  // decides.
  if (!made.empty() && !fs::create_directories(dir, ec) && ec) {
    error = Message(OwnText::SetDirCannotCreate, {PrintablePath(dir), ec.message()});
    return false;
  }
  std::vector<std::string> written;
  auto undo = [&] {
    // Files go first, as fs::remove takes a folder only when it is empty. made lists the outermost
    // folder first, so it is walked backwards to remove the innermost first. A folder that was
    // there before is left alone.
    for (const std::string& path : written) ::unlink(path.c_str());
    for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ec);
  };
  auto write = [&](std::string_view name, std::string_view bytes) {
    const std::string path = SetPath(dir, name);
    if (!WriteFileSafely(path, bytes, error)) return false;
    // Recorded after a successful write, so undo unlinks just what this call wrote.
    written.push_back(path);
    return true;
  };
  for (SetPart part : kSetParts) {
    const auto& image = set.images[Index(part)];
    if (!write(PartFile(part), std::string_view(reinterpret_cast<const char*>(image.data()), image.size()))) {
      undo();
      return false;
    }
  }
  // The sums last: until they are there, the folder is no set.
  if (!write(kManifestFile, ManifestText(set.manifest)) || !write(kBackupLogFile, log_text) ||
      !write(kSumsFile, Sha256SumsText(set))) {
    undo();
    return false;
  }
  return true;
}

// Checks from the outside in: the sums, then the manifest, then each image against both. set is
// filled along the way, so its contents count only when no message is returned.
std::optional<Message> ReadBackupSet(const std::string& dir, BackupSet& set) {
  std::string sums_text;
  {
    const std::string path = SetPath(dir, kSumsFile);
    struct stat st {};
    // lstat looks at the name itself, so a link with no target does not pass for missing sums; it
    // goes on to ReadSetFile, which refuses links.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return Message(OwnText::SetNoSums);
    if (auto why = ReadSetFile(path, kMaxTextFileBytes, sums_text)) return why;
  }
  std::array<std::string, 3> sums;
  if (auto why = ParseSums(sums_text, sums)) return why;

  std::string manifest_text;
  if (auto why = ReadSetFile(SetPath(dir, kManifestFile), kMaxTextFileBytes, manifest_text)) return why;
  if (auto why = ParseManifest(manifest_text, set.manifest)) return why;

  for (SetPart part : kSetParts) {
    const PartEntry& e = set.manifest.parts[Index(part)];
    const std::string name(PartFile(part));
    std::string bytes;
    // The limit is the general one and not the manifest's size, so a file of the wrong length can
    // still be read and get the more exact message below.
    if (auto why = ReadSetFile(SetPath(dir, name), kMaxImageBytes, bytes)) return why;
    auto& image = set.images[Index(part)];
    image.assign(bytes.begin(), bytes.end());
    // The sum comes first: a changed file is reported as such, and a size or CRC mismatch after it
    // means that the manifest disagrees with an image that matches its sum.
    if (Sha256Hex(image) != sums[Index(part)]) return Message(OwnText::SetSumMismatch, {name});
    if (image.size() != e.size) {
      return Message(OwnText::SetSizeMismatch, {name, std::to_string(image.size()), std::to_string(e.size)});
    }
    if (Crc32(image.data(), image.size()) != e.crc32) return Message(OwnText::SetCrcMismatch, {name});
  }
  return std::nullopt;
}

}  // namespace tevarro
