// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/crc32.h"

#include <zlib.h>

#include <algorithm>

namespace tevarro {

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t length) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes a 32-bit length per call; feed larger inputs in pieces.
  while (length > 0) {
    const std::size_t piece = std::min<std::size_t>(length, 1u << 30);
    crc = crc32(crc, bytes, static_cast<uInt>(piece));
    bytes += piece;
    length -= piece;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace tevarro
