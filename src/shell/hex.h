// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command framing and the hexadecimal helpers every subsystem uses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/hex_text.h"  // HexToInt64, IntToHex

namespace tevarro {

// Appends the two-digit command checksum: the complement of the XOR of every character after
// the lead "%". Texts of any length are covered whole.
std::string AppendCommandChecksum(std::string_view command);

// Appends four hex digits: the sum of the first count bytes of block, modulo 65536.
std::string AppendByteSum(std::string_view prefix, const std::uint8_t* block, std::size_t count);

// The EEPROM check pair of a field's hex text: two digits of 255 - x, then two digits of x,
// x being the XOR of the text's bytes taken two digits at a time.
std::string FieldCheckPair(std::string_view field_hex);

}  // namespace tevarro
