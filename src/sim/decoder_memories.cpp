// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/decoder_memories.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "shell/safe_file.h"

namespace tevarro::sim {

namespace {

// The largest memory the simulator holds is a flash chip or RAM of a few MiB.
constexpr std::uint64_t kMaxMemoryFileBytes = 64ull << 20;

// A file that is there replaces the whole vector, so its length becomes the memory's size. When
// the read fails, into keeps what it held.
bool ReadIfPresent(const std::filesystem::path& p, std::vector<std::uint8_t>& into, Message& error) {
  std::error_code ec;
  // A missing file keeps the demonstration contents; anything else that is there must read.
  if (std::filesystem::symlink_status(p, ec).type() == std::filesystem::file_type::not_found) return true;
  std::string bytes;
  if (!ReadWholeFile(p.string(), bytes, error, kMaxMemoryFileBytes)) return false;
  into.assign(bytes.begin(), bytes.end());
  return true;
}

// The view carries an explicit size, so zero bytes in the data do not cut the file short.
bool WriteWhole(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size, Message& error) {
  return WriteFileSafely(p.string(), std::string_view(reinterpret_cast<const char*>(data), size), error);
}

}  // namespace

// Each fill writes its own memories (the tables one both flash2 and ram), so their order does not
// matter.
DecoderMemories DemoMemories() {
  DecoderMemories m;
  FillDemoEeprom(m);
  FillDemoTables(m);
  FillDemoFrame(m);
  FillDemoFirmware(m);
  return m;
}

bool LoadMemories(const std::string& dir, DecoderMemories& m, Message& error) {
  namespace fs = std::filesystem;
  std::vector<std::uint8_t> eeprom;
  if (!ReadIfPresent(fs::path(dir) / "eeprom.bin", eeprom, error)) return false;
  // The EEPROM has a fixed size: a shorter file, say 1024 bytes, leaves the other 1024 at FF, and
  // a longer one is cut at 2048. A missing and an empty file both leave m.eeprom as it was.
  if (!eeprom.empty()) {
    m.eeprom.fill(0xFF);
    std::copy_n(eeprom.begin(), std::min(eeprom.size(), m.eeprom.size()), m.eeprom.begin());
  }
  // The chain stops at the first failure; memories read before it keep their new contents.
  return ReadIfPresent(fs::path(dir) / "flash1.bin", m.flash1, error) &&
         ReadIfPresent(fs::path(dir) / "flash2.bin", m.flash2, error) &&
         ReadIfPresent(fs::path(dir) / "ram.bin", m.ram, error) &&
         ReadIfPresent(fs::path(dir) / "frame.bin", m.frame, error);
}

bool SaveMemories(const std::string& dir, const DecoderMemories& m, Message& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // ec is not looked at: a directory that cannot be made shows up when the first write fails.
  fs::create_directories(dir, ec);
  return WriteWhole(fs::path(dir) / "eeprom.bin", m.eeprom.data(), m.eeprom.size(), error) &&
         WriteWhole(fs::path(dir) / "flash1.bin", m.flash1.data(), m.flash1.size(), error) &&
         WriteWhole(fs::path(dir) / "flash2.bin", m.flash2.data(), m.flash2.size(), error) &&
         WriteWhole(fs::path(dir) / "ram.bin", m.ram.data(), m.ram.size(), error) &&
         WriteWhole(fs::path(dir) / "frame.bin", m.frame.data(), m.frame.size(), error);
}

}  // namespace tevarro::sim
