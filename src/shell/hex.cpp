// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/hex.h"

namespace tevarro {

// Builds check digits with IntToHex at fixed widths; an empty input still gets its digits: FF,
// 0000 or FF00.
std::string AppendCommandChecksum(std::string_view command) {
  std::uint8_t acc = 0;
  for (std::size_t i = 1; i < command.size(); ++i) acc ^= static_cast<std::uint8_t>(command[i]);
  std::string out(command);
  // The ~ works on int, so without the cast the sign would spread to sixteen digits; "%A" becomes
  // "%ABE".
  out += IntToHex(static_cast<std::uint8_t>(~acc), 2);
  return out;
}

std::string AppendByteSum(std::string_view prefix, const std::uint8_t* block, std::size_t count) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum = (sum + block[i]) & 0xFFFF;
  std::string out(prefix);
  out += IntToHex(sum, 4);
  return out;
}

std::string FieldCheckPair(std::string_view field_hex) {
  auto pair_value = [&](std::size_t pos) {
    return static_cast<std::uint8_t>(HexToInt64(field_hex.substr(pos, 2)) & 0xFF);
  };
  std::uint8_t x = pair_value(0);
  // "1234" gives x = 0x12 ^ 0x34 = 0x26 and the result "D926".
  for (std::size_t pos = 2; pos < field_hex.size(); pos += 2) x ^= pair_value(pos);
  return IntToHex(static_cast<std::uint8_t>(255 - x), 2) + IntToHex(x, 2);
}

}  // namespace tevarro
