// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/flash_chip_file.h"

#include <optional>
#include <string_view>

#include "shell/hex_text.h"
#include "shell/ini_file.h"

namespace tevarro {

namespace {

constexpr int kMostBlocks = 1024;

// The number of a key "block<N>", N written as decimal without leading zeros, as the chip files
// name their blocks; empty for every other key.
std::optional<std::size_t> BlockKeyNumber(std::string_view key) {
  constexpr std::string_view kPrefix = "block";
  if (key.size() <= kPrefix.size() || key.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view digits = key.substr(kPrefix.size());
  if (digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  std::size_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

std::string BlockKey(std::size_t n) { return "block" + std::to_string(n); }

// The layout the file describes, or why it describes none.
std::optional<Message> Read(const std::unordered_map<std::string, std::string>& values, FlashDefinition& f) {
  auto text = [&values](const std::string& key) -> std::optional<std::string> {
    auto it = values.find(key);
    if (it == values.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };

  std::int64_t blocks = 1;
  if (auto t = text("NumBlocks")) {
    auto v = IniFile::ParseInteger(*t);
    if (!v) return Message(OwnText::ChipFileBadNumber, {"NumBlocks", *t});
    if (*v < 1 || *v > kMostBlocks) return Message(OwnText::ChipFileBadBlockCount, {*t});
    blocks = *v;
  }
  std::int64_t mode = 48;
  if (auto t = text("ErasureMode")) {
    auto v = IniFile::ParseInteger(*t);
    if (!v) return Message(OwnText::ChipFileBadNumber, {"ErasureMode", *t});
    mode = *v;
  }
  const auto n = static_cast<std::size_t>(blocks);

  // Every offset up to the chip's end must be there and be a number: a key left out used to read
  // as 0, which put the chip's end before its blocks.
  std::array<bool, 1025> given{};
  for (const auto& [key, value] : values) {
    const auto block = BlockKeyNumber(key);
    if (!block || *block > n || value.empty()) continue;
    const std::int64_t offset = HexToInt64(value);
    if (offset < 0 || offset > 0xFFFFFFFF) return Message(OwnText::ChipFileBadOffset, {key, value});
    f.block_offsets[*block] = static_cast<std::uint32_t>(offset);
    given[*block] = true;
  }
  for (std::size_t i = 1; i <= n; ++i) {
    if (!given[i]) return Message(OwnText::ChipFileMissingBlock, {BlockKey(i), std::to_string(n)});
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t begin = f.block_offsets[i];
    const std::uint32_t end = f.block_offsets[i + 1];
    if (end <= begin) {
      return Message(OwnText::ChipFileOffsetsNotRising,
                     {BlockKey(i + 1), IntToHex(end, 1), BlockKey(i), IntToHex(begin, 1)});
    }
    if (end - begin > kLargestFlashBlock) {
      return Message(OwnText::FlashBlockTooLarge, {BlockKey(i) + " (" + IntToHex(begin, 1) + "-" + IntToHex(end - 1, 1) + ")",
                                                   std::to_string(end - begin), std::to_string(kLargestFlashBlock)});
    }
  }
  f.NumBlocks = static_cast<int>(blocks);
  f.ErasureMode = static_cast<std::uint8_t>(static_cast<std::uint64_t>(mode) & 0xFF);
  return std::nullopt;
}

}  // namespace

void ReadFlashChipFile(const std::unordered_map<std::string, std::string>& values, const std::string& file_name,
                       FlashDefinition& chip) {
  chip.block_offsets.fill(0);
  chip.NumBlocks = 1;
  chip.ErasureMode = 0x30;
  chip.defect = Message();
  // No file, or a section without keys, is not reported: every key takes its default.
  if (values.empty()) return;
  if (auto why = Read(values, chip)) {
    chip.block_offsets.fill(0);
    chip.NumBlocks = 0;
    chip.defect = Message(OwnText::ChipFileRefused, {file_name, *why});
  }
}

}  // namespace tevarro
