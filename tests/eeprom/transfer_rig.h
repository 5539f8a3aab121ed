// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An EEPROM transfer wired to a real SerialLink over the simulator's in-process serial port: the
// service monitor answers each command when the test pumps the replies.
#include <mutex>
#include <string>

#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_image.h"
#include "eeprom/eeprom_transfer.h"
#include "shell/hex.h"
#include "shell/log_view.h"
#include "serial/serial_link.h"
#include "shell/message_catalogue.h"
#include "shell/settings.h"
#include "sim/decoder_memories.h"
#include "sim/in_process_serial_port.h"
#include "sim/service_monitor.h"
#include "support/fakes.h"

namespace tevarro::testing {

struct TransferRig {
  FakeDialogs dialogs;
  FakeTimerFactory timers;
  VirtualClock clock{1000};
  sim::DecoderMemories memories;
  sim::ServiceMonitor monitor{memories};
  std::mutex monitor_lock;
  sim::InProcessSerialPort port{monitor, monitor_lock};
  MessageCatalogue catalogue;
  BusyToken busy;
  FakeOperationContext run{dialogs, clock, busy};
  LogView eeprom_log, terminal_log, firmware_log;
  Settings settings;
  EepromImage image;
  EepromFields fields{image, settings, catalogue};
  SerialLink link{SerialLinkDeps{&port, timers, dialogs, busy}};
  EepromTransfer transfer{EepromTransferDeps{link, image, fields, eeprom_log, terminal_log, clock}};
  // The " Longitud " choice the next Start makes, with the row under the cursor for one row.
  EepromLength length = EepromLength::All;
  TransferRig() {
    OpenError unused;
    port.Open(SerialParameters{}, unused);
    link.SetLog(LinkLog::Eeprom, &eeprom_log);
    link.SetLog(LinkLog::Firmware, &firmware_log);
    link.SetLog(LinkLog::Terminal, &terminal_log);
    transfer.ConnectToLink();
    sim::FillDemoEeprom(memories);
  }

  // The page's button: the transfer in direction over the chosen length.
  bool Start(EepromDirection direction) {
    return transfer.Start(EepromRequestFor(direction, length, image), run.ctx);
  }
  const EepromTransferResult& result() const { return transfer.last_result(); }

  // Answers the commands written so far, one at a time, until nothing is left or max_replies
  // have been delivered.
  int Pump(int max_replies = 1 << 30) { return port.Pump(max_replies); }

  FakeTimer& reply_timer() { return *timers.created.at(0); }

  std::string ImageRow(int row) const { return image.RowText(row); }
  static std::string Shown(const Message& m) { return Render(m, nullptr); }
  std::string MemoryRow(int row) const {
    std::string s;
    for (int c = 0; c < 16; ++c) s += IntToHex(memories.eeprom[static_cast<std::size_t>(row * 16 + c)], 2);
    return s;
  }
};

}  // namespace tevarro::testing
