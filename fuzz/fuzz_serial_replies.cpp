// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever comes down the serial line (noise, a wrong baud rate, another device) must leave the
// link and the EEPROM transfers in a sane state.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_image.h"
#include "eeprom/eeprom_transfer.h"
#include "fuzz_host.h"
#include "serial/serial_link.h"
#include "shell/log_view.h"
#include "shell/message_catalogue.h"
#include "shell/operation.h"
#include "shell/settings.h"

namespace {

using namespace tevarro;

// Only the link and the transfers, built once: the rest of a session (the EEPROM editor's
// history of the whole grid above all) would cost more per input than what the input drives.
struct TransferBench {
  TransferBench()
      : link(SerialLinkDeps{&port, timers, dialogs, busy}),
        fields(image, settings, catalogue),
        transfer(EepromTransferDeps{link, image, fields, eeprom_log, terminal_log, clock}) {
    link.SetLog(LinkLog::Eeprom, &eeprom_log);
    link.SetLog(LinkLog::Terminal, &terminal_log);
    transfer.ConnectToLink();
  }

  // Ends whatever the last input left running and empties what grows from input to input.
  void Rest() {
    if (transfer.running() || link.ReplyTimerActive()) link.OnReplyTimeout();
    if (!link.reply_buffer().empty()) {
      link.SetOperationKind(OperationKind::Terminal);
      link.OnReceived("\r\r");
    }
    link.StopReplyTimer();
    link.SetOperationKind(OperationKind::None);
    // Every way a transfer ends gives the links back.
    if (busy.Held()) __builtin_trap();
    eeprom_log.Clear();
    terminal_log.Clear();
    image.ClearEepromGrid();
  }

  fuzz::ManualTimers timers;
  fuzz::CountingClock clock;
  fuzz::SinkSerialPort port;
  SilentDialogs dialogs;
  MessageCatalogue catalogue;
  BusyToken busy;
  SilentDecisions decisions;
  struct : RepaintHost {
    void ShowProgressNow() override {}
  } repaint;
  NeverStop stop;
  OperationContext ctx{dialogs, decisions, repaint, stop, clock, busy};
  Settings settings;
  LogView eeprom_log, terminal_log;
  SerialLink link;
  EepromImage image;
  EepromFields fields;
  EepromTransfer transfer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TransferBench bench;
  if (size == 0) return 0;
  bench.Rest();
  // The first byte picks the transfer; the rest arrives in chunks cut at every 0xFF byte, and a
  // chunk starting 0xFE is preceded by the reply time-out.
  auto direction = static_cast<EepromDirection>(data[0] % 3);
  const auto length = static_cast<EepromLength>((data[0] / 3) % 3);
  bench.transfer.Start(EepromRequestFor(direction, length, bench.image), bench.ctx);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    std::size_t cut = rest.find('\xFF');
    std::string_view chunk = rest.substr(0, cut);
    bench.link.OnReceived(chunk);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
    if (!rest.empty() && rest[0] == '\xFE') bench.link.OnReplyTimeout();
  }
  return 0;
}
