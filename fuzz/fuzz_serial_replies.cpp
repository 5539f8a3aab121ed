// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever comes down the serial line (noise, a wrong baud rate, another device) must leave the
// link and the EEPROM transfers in a sane state.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tevarro::fuzz::FuzzSession fuzz;
  if (size == 0) return 0;
  fuzz.Rest();
  tevarro::Session& session = *fuzz.session;
  // The first byte picks the transfer; the rest arrives in chunks cut at every 0xFF byte, and a
  // chunk starting 0xFE is preceded by the reply time-out.
  auto direction = static_cast<tevarro::EepromDirection>(data[0] % 3);
  session.eeprom_transfer.SetLength(static_cast<tevarro::EepromLength>((data[0] / 3) % 3));
  session.eeprom_transfer.Start(direction);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    std::size_t cut = rest.find('\xFF');
    std::string_view chunk = rest.substr(0, cut);
    session.serial_link.OnReceived(chunk);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
    if (!rest.empty() && rest[0] == '\xFE') session.serial_link.OnReplyTimeout();
  }
  return 0;
}
