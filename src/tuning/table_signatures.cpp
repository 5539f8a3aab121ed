// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuning/table_signatures.h"

#include <cstring>

#include "shell/hex.h"

namespace tevarro {

std::int64_t FindTableSignature(std::span<const std::uint8_t> image, std::string_view signature,
                                std::uint64_t start) {
  // The first candidate from start on, whatever section it lies in (a window-by-window walk
  // finds the same one): one linear scan, done with memchr for speed on large dumps.
  if (signature.size() != 3 || image.size() < 51) return -1;
  const std::uint64_t last = image.size() - 51;  // the last p with p + 50 inside the image
  const auto* data = image.data();
  const auto first_char = static_cast<unsigned char>(signature[0]);
  std::uint64_t p = start;
  while (p <= last) {
    const void* hit = std::memchr(data + p + 32, first_char, static_cast<std::size_t>(last - p + 1));
    if (!hit) return -1;
    p = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(hit) - data) - 32;
    if (std::memcmp(data + p + 32, signature.data(), 3) == 0 && std::memcmp(data + p + 48, signature.data(), 3) == 0)
      return static_cast<std::int64_t>(p);
    ++p;
  }
  return -1;
}

std::vector<SectionChoice> ListTables(std::span<const std::uint8_t> image, std::string_view signature) {
  std::vector<SectionChoice> rows;
  const int digits = signature == "TCS" ? 6 : 2;
  std::int64_t p = FindTableSignature(image, signature, 0);
  while (p != -1) {
    rows.push_back({IntToHex(static_cast<std::uint64_t>(p), digits), std::string(signature)});
    auto next = TablePosition::Of(static_cast<std::uint64_t>(p)).base + 0x10000;
    p = FindTableSignature(image, signature, next);
  }
  return rows;
}

std::string ParsedPositionText(const TablePosition& p) {
  std::uint64_t shown = p.offset != 0 ? p.base + p.offset + 32 : p.base;
  return IntToHex(p.base / 0x10000, 2) + " (" + IntToHex(shown, 6) + ")";
}

std::string SectionPositionText(std::uint64_t base) {
  return IntToHex(base / 0x10000, 2) + " (" + IntToHex(base, 6) + ")";
}

std::string AppendedPositionText(std::uint64_t base) {
  return IntToHex(base / 0x10000, 1) + " (" + IntToHex(base, 5) + ")";
}

}  // namespace tevarro
