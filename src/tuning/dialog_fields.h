// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The input rules the tuning dialogs share: digit-only fields with a typed-length limit, values
// held under a limit, and the widths of the channel list the row dialogs show.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tevarro {

// A digit-only field: characters other than 0-9 removed, an emptied field refilled with
// empty_text, and typing beyond max_length refused (text set when the dialog opens may be longer).
std::string EditDigitField(std::string_view old_text, std::string_view new_text, std::size_t max_length,
                           std::string_view empty_text);
// A value above limit becomes the limit_text (or the limit in decimal when limit_text is empty).
std::string LeaveLimitedField(std::string_view text, std::int64_t limit, std::string_view limit_text = {});

// Widths of the eleven columns of a dialog's channel list that is width pixels wide.
std::array<int, 11> DialogListColumnWidths(int width);

// Typing that makes a field longer than max_length characters is refused (old_text stays); text
// set when the dialog opened may be longer.
std::string LimitTyped(std::string_view old_text, std::string typed, std::size_t max_length);
// The first count characters of UTF-8 text.
std::string FirstUtf8Characters(std::string_view s, std::size_t count);

}  // namespace tevarro
