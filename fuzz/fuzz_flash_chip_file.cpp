// SPDX-License-Identifier: GPL-3.0-or-later
// The flash-chip file loader on its own: the input is a chip file (section [CHIP]), read as the
// configuration reads one. The programming and the erase trust what it takes, so what it promises
// is checked against a reading of the same keys made here (a crash where they disagree):
// - a file it takes describes a chip: 1 to 1024 blocks, every block key up to NumBlocks there,
//   offsets as the keys give them, rising strictly, no block larger than the trap's buffer,
//   nothing left past the chip's end from an earlier file, and the erase mode's low eight bits;
// - a file it refuses is one that describes no chip, and the refusal names the file and a key;
//   the chip is left with no block;
// - no file (no keys) is no refusal: one empty block and the default erase mode;
// - a chip taken, placed where it fits, is one the programming accepts whole, and its blocks are
//   found where the offsets put them.
// Chip files have a key per block: a thousand blocks are some 16 KiB.
// libFuzzer options: -max_len=16384
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "jtag/flash_layout.h"
#include "shell/flash_chip_file.h"
#include "shell/hex_text.h"
#include "shell/ini_file.h"

namespace {

using namespace tevarro;

// The line of the broken promise, for the one who reads the crash.
[[noreturn]] void Fault(int line = __builtin_LINE()) {
  std::fprintf(stderr, "broken promise at %s:%d\n", __FILE__, line);
  __builtin_trap();
}

constexpr int kMostBlocks = 1024;
constexpr std::uint32_t kDefaultErasureMode = 0x30;

// An offset as the chip files write it: hexadecimal digits 0-9 and A-F, no prefix, 32 bits.
std::optional<std::uint32_t> Offset(std::string_view text) {
  std::uint64_t v = 0;
  for (char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint64_t>(d);
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

// What the keys describe, read here independently of the loader: the chip, or nothing.
struct Expected {
  int blocks = 1;
  std::uint8_t erasure_mode = kDefaultErasureMode;
  std::array<std::uint32_t, 1025> offsets{};
};

std::optional<Expected> Describe(const std::unordered_map<std::string, std::string>& values) {
  auto given = [&values](const std::string& key) -> const std::string* {
    auto it = values.find(key);
    return it == values.end() || it->second.empty() ? nullptr : &it->second;
  };
  Expected e;
  if (const std::string* t = given("NumBlocks")) {
    const auto v = IniFile::ParseInteger(*t);
    if (!v || *v < 1 || *v > kMostBlocks) return std::nullopt;
    e.blocks = static_cast<int>(*v);
  }
  if (const std::string* t = given("ErasureMode")) {
    const auto v = IniFile::ParseInteger(*t);
    if (!v) return std::nullopt;
    e.erasure_mode = static_cast<std::uint8_t>(static_cast<std::uint64_t>(*v) & 0xFF);
  }
  for (int i = 0; i <= e.blocks; ++i) {
    const std::string* t = given("block" + std::to_string(i));
    if (t == nullptr) {
      if (i == 0) continue;  // the first block starts at the chip's start unless it says otherwise
      return std::nullopt;
    }
    const auto v = Offset(*t);
    if (!v) return std::nullopt;
    e.offsets[static_cast<std::size_t>(i)] = *v;
  }
  for (int i = 0; i < e.blocks; ++i) {
    const std::uint32_t from = e.offsets[static_cast<std::size_t>(i)];
    const std::uint32_t to = e.offsets[static_cast<std::size_t>(i) + 1];
    if (to <= from || to - from > kLargestFlashBlock) return std::nullopt;
  }
  return e;
}

bool NamesAKey(const std::string& text) {
  return text.find("NumBlocks") != std::string::npos || text.find("ErasureMode") != std::string::npos ||
         text.find("block") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const IniFile file = IniFile::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto values = file.SectionValues("CHIP");
  // Whatever an earlier file left in the definition.
  FlashDefinition chip;
  chip.NumBlocks = 900;
  chip.ErasureMode = 0x77;
  for (std::size_t i = 0; i < chip.block_offsets.size(); ++i) chip.block_offsets[i] = static_cast<std::uint32_t>(i * 0x100 + 1);
  chip.defect = Message::Raw("an earlier refusal");
  ReadFlashChipFile(values, "CHIP.ini", chip);

  if (values.empty()) {
    if (!chip.defect.empty() || chip.NumBlocks != 1 || chip.ErasureMode != kDefaultErasureMode) Fault();
    for (std::uint32_t o : chip.block_offsets)
      if (o != 0) Fault();
    return 0;
  }
  const auto expected = Describe(values);
  if (!expected) {
    if (chip.defect.empty() || chip.NumBlocks != 0) Fault();
    for (std::uint32_t o : chip.block_offsets)
      if (o != 0) Fault();
    const std::string text = Render(chip.defect, nullptr);
    if (!chip.defect.Mentions(OwnText::ChipFileRefused) || text.find("CHIP.ini") == std::string::npos ||
        !NamesAKey(text))
      Fault();
    return 0;
  }
  if (!chip.defect.empty() || chip.NumBlocks != expected->blocks || chip.ErasureMode != expected->erasure_mode) Fault();
  if (chip.block_offsets != expected->offsets) Fault();

  // Placed where it fits below the top, the whole chip may be programmed, and a range one byte
  // longer may not; its first and last blocks are where the offsets say, and nothing lies before
  // the first or past the last.
  const std::uint64_t first = chip.block_offsets[0];
  const std::uint64_t end = chip.block_offsets[static_cast<std::size_t>(chip.NumBlocks)];
  const std::uint64_t start = end <= 0x60000000u ? 0x60000000u : (std::uint64_t{1} << 32) - end;
  chip.start_address = IntToHex(start, 8);
  if (FlashRangeRefusal(chip, 1, start + first, end - first)) Fault();
  if (!FlashRangeRefusal(chip, 1, start + first, end - first + 1)) Fault();
  if (FlashBlockOf(chip, start + first) != 0) Fault();
  if (FlashBlockOf(chip, start + end - 1) != chip.NumBlocks - 1) Fault();
  if (FlashBlockOf(chip, start + end) != -1) Fault();
  if (first > 0 && (FlashBlockOf(chip, start + first - 1) != -1 || !FlashRangeRefusal(chip, 1, start + first - 1, 1)))
    Fault();
  return 0;
}
