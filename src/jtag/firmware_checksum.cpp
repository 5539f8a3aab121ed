// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/firmware_checksum.h"

#include <algorithm>

#include "jtag/crc32.h"
#include "shell/hex_text.h"

namespace tevarro {

namespace {

constexpr std::size_t kSegmentBytes = 0x10000;

}  // namespace

std::optional<ChecksumBlock> FirmwareChecksumBlock(std::span<const std::uint8_t> image, LogView& log) {
  if (image.size() < kChecksumBlockOffset) return std::nullopt;
  ChecksumBlock block{};
  for (int k = 0; k < kChecksumCount; ++k) {
    const std::size_t start = static_cast<std::size_t>(k) * kSegmentBytes;
    // The last segment stops where the block itself begins, so the block never covers itself.
    const std::size_t length = std::min(kSegmentBytes, kChecksumBlockOffset - start);
    const std::uint32_t crc = Crc32(image.data() + start, length);
    for (int b = 0; b < 4; ++b) block[static_cast<std::size_t>(4 * k + b)] = static_cast<std::uint8_t>(crc >> (24 - 8 * b));
    log.Append(IntToHex(crc, 8));
  }
  return block;
}

bool PlaceFirmwareChecksumBlock(std::vector<std::uint8_t>& image, LogView& log) {
  if (image.size() < kChecksumBlockOffset + kChecksumBlockSize) return false;
  auto block = FirmwareChecksumBlock(image, log);
  std::copy(block->begin(), block->end(), image.begin() + static_cast<std::ptrdiff_t>(kChecksumBlockOffset));
  return true;
}

}  // namespace tevarro
