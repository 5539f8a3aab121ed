// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal sends whatever the user types and shows whatever comes back: typed lines and
// replies interleave in any order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tevarro::fuzz::FuzzSession fuzz;
  if (size == 0) return 0;
  fuzz.Rest();
  tevarro::Session& session = *fuzz.session;
  // First byte: the checksum setting. Then pieces cut at LF: a piece starting with 0x01 is a
  // reply chunk from the decoder, 0x02 the reply time-out, anything else a typed line.
  session.settings.Checksum = (data[0] & 1) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    const std::size_t cut = rest.find('\n');
    std::string_view piece = rest.substr(0, cut);
    if (!piece.empty() && piece[0] == '\x01') {
      session.serial_link.OnReceived(piece.substr(1));
    } else if (!piece.empty() && piece[0] == '\x02') {
      session.serial_link.OnReplyTimeout();
    } else {
      tevarro::OperationContext ctx = session.Context();
      session.terminal.Start(tevarro::TerminalCommand{std::string(piece), session.settings.Checksum}, ctx);
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return 0;
}
