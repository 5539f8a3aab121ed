/*
 * Converts between integers and upper-case hexadecimal text, and builds the check digits for
 * commands, byte blocks and fields on IntToHex.
 */
#include "serial/hex.h"

#include <limits>

namespace tevarro {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int64_t HexToInt64(std::string_view text) {
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t value = 0;
  bool overflow = false;
  for (char c : text) {
    int digit = HexDigitValue(c);
    if (digit < 0) return -1;
    // Tested before the multiplication, which could wrap: in 8000000000000000 the last digit finds
    // value at 0x800000000000000, above the limit 0x7FFFFFFFFFFFFFF, so the result is -1.
    if (value > (kMax - static_cast<std::uint64_t>(digit)) / 16) overflow = true;
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return overflow ? -1 : static_cast<std::int64_t>(value);
}

std::string IntToHex(std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Runs at least once, so that 0 still gives one digit.
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
  return out;
}

std::string AppendCommandChecksum(std::string_view command) {
  std::uint8_t acc = 0;
  for (std::size_t i = 1; i < command.size(); ++i) acc ^= static_cast<std::uint8_t>(command[i]);
  std::string out(command);
  // The cast drops the high bits that ~ sets once acc is promoted to int. For "%A1", 41 ^ 31 is
  // 70, so "8F" is appended.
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
  // For "1234", 12 ^ 34 is 26 and the result is "D926"; empty text gives "FF00".
  for (std::size_t pos = 2; pos < field_hex.size(); pos += 2) x ^= pair_value(pos);
  return IntToHex(static_cast<std::uint8_t>(255 - x), 2) + IntToHex(x, 2);
}

}  // namespace tevarro
