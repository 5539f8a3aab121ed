// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CRC-32 of IEEE 802.3 and zlib: reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF,
// result complemented.
#include <cstddef>
#include <cstdint>

namespace tevarro {

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t length);

}  // namespace tevarro
