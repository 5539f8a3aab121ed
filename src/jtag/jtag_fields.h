// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fields of the "Firmware (JTag)" page: the address and length lists with their typing and
// leaving rules, and the numbers an operation's request takes from them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "jtag/jtag_sources.h"

namespace tevarro {

inline constexpr std::array<std::string_view, 6> kJtagAddresses = {"401289A0", "401F1B70", "7FE00000",
                                                                   "60000000", "C00D0000", "C0168000"};
inline constexpr std::array<std::string_view, 13> kJtagLengths = {"4",      "7600",   "EC00",   "50000",  "80000",
                                                                  "98000",  "100000", "180000", "200000", "280000",
                                                                  "300000", "380000", "400000"};

// Every change of the address field: upper case, hex digits only; emptied, the first item.
std::string EditJtagAddress(std::string_view text);
// Leaving it: more than 8 characters gives the first item; then the two low bits are cleared.
std::string LeaveJtagAddress(std::string_view text);
// Every change of the length field; emptied, "80000".
std::string EditJtagLength(std::string_view text);
// Leaving it: 0 gives "4", more than 6 characters "80000"; then ANDed with FFFFFC, 6 digits.
std::string LeaveJtagLength(std::string_view text);

// A field's text as the number an operation starts with (read as hexadecimal when it starts); a
// text that is no number gives a value no check accepts.
std::uint64_t JtagFieldNumber(std::string_view text);

}  // namespace tevarro
