#pragma once
// An EEPROM transfer wired to a real SerialLink over a fake port, with the simulator's service
// monitor answering each command when the test pumps the replies.
#include <deque>
#include <string>

#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_image.h"
#include "eeprom/eeprom_transfer.h"
#include "shell/hex.h"
#include "shell/log_view.h"
#include "serial/serial_link.h"
#include "shell/message_catalogue.h"
#include "shell/settings.h"
#include "shell/work_tabs.h"
#include "sim/decoder_memories.h"
#include "sim/service_monitor.h"
#include "support/fake_serial_port.h"
#include "support/fakes.h"

namespace tevarro::testing {

struct TransferRig {
  FakeDialogs dialogs;
  FakeTimerFactory timers;
  VirtualClock clock{1000};
  FakeSerialPort port;
  MessageCatalogue catalogue;
  WorkTabs work_tabs;
  LogView eeprom_log, terminal_log, firmware_log;
  Settings settings;
  EepromImage image;
  EepromFields fields{image, settings, catalogue};
  SerialLink link{SerialLinkDeps{&port, timers, dialogs, catalogue, work_tabs}};
  EepromTransfer transfer{
      EepromTransferDeps{link, image, fields, eeprom_log, terminal_log, dialogs, catalogue, work_tabs, clock}};
  sim::DecoderMemories memories;
  sim::ServiceMonitor monitor{memories};
  std::size_t answered = 0;  // commands in port.written already fed to the monitor

  TransferRig() {
    link.SetLog(LinkLog::Eeprom, &eeprom_log);
    link.SetLog(LinkLog::Firmware, &firmware_log);
    link.SetLog(LinkLog::Terminal, &terminal_log);
    transfer.ConnectToLink();
    sim::FillDemoEeprom(memories);
  }

  // Feeds the commands written since the last call to the monitor and delivers its replies, one
  // command at a time, until nothing is left or max_replies have been delivered.
  int Pump(int max_replies = 1 << 30) {
    int delivered = 0;
    while (answered < port.written.size() && delivered < max_replies) {
      auto replies = monitor.Feed(port.written[answered++]);
      for (const auto& r : replies) {
        port.Receive(r);
        ++delivered;
      }
    }
    return delivered;
  }

  FakeTimer& reply_timer() { return *timers.created.at(0); }

  std::string ImageRow(int row) const { return image.RowText(row); }
  std::string MemoryRow(int row) const {
    std::string s;
    for (int c = 0; c < 16; ++c) s += IntToHex(memories.eeprom[static_cast<std::size_t>(row * 16 + c)], 2);
    return s;
  }
};

}  // namespace tevarro::testing
