// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The firmware checksum block: twenty CRC-32 values over the first 0x13FC00 bytes of a firmware
// image, one per 64 KiB segment (the last segment 0xFC00 bytes), stored at 0x13FC00 most
// significant byte first. The decoder's software checks its flash against it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shell/log_view.h"

namespace tevarro {

inline constexpr std::size_t kChecksumBlockOffset = 0x13FC00;
inline constexpr std::size_t kChecksumBlockSize = 80;
inline constexpr int kChecksumCount = 20;

using ChecksumBlock = std::array<std::uint8_t, kChecksumBlockSize>;

// Computes the twenty values over image (at least kChecksumBlockOffset bytes) and logs each as
// eight uppercase hex digits, in order. Empty, and nothing logged, when the image is shorter.
std::optional<ChecksumBlock> FirmwareChecksumBlock(std::span<const std::uint8_t> image, LogView& log);

// Computes the block and copies it into image at kChecksumBlockOffset; bytes after it stay as they
// are. False, image untouched and nothing logged, when image holds fewer than 0x13FC50 bytes.
bool PlaceFirmwareChecksumBlock(std::vector<std::uint8_t>& image, LogView& log);

}  // namespace tevarro
