#pragma once
// Command framing and the hexadecimal helpers every subsystem uses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tevarro {

// Parses upper-case hexadecimal text. Empty text is 0; any character outside 0-9 and A-F makes
// the result -1. A text whose value does not fit in 63 bits is -1 too: the result of a valid
// text is never negative, so -1 stays the one mark of "not a number" for every caller.
std::int64_t HexToInt64(std::string_view text);

// Upper-case hexadecimal of value, zero-padded to at least digits digits.
std::string IntToHex(std::uint64_t value, int digits);

// Appends the two-digit command checksum: the complement of the XOR of every character after
// the lead "%". Texts of any length are covered whole.
std::string AppendCommandChecksum(std::string_view command);

// Appends four hex digits: the sum of the first count bytes of block, modulo 65536.
std::string AppendByteSum(std::string_view prefix, const std::uint8_t* block, std::size_t count);

// The EEPROM check pair of a field's hex text: two digits of 255 - x, then two digits of x,
// x being the XOR of the text's bytes taken two digits at a time.
std::string FieldCheckPair(std::string_view field_hex);

}  // namespace tevarro
