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
#include "shell/work_tabs.h"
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
  WorkTabs work_tabs;
  LogView eeprom_log, terminal_log, firmware_log;
  Settings settings;
  EepromImage image;
  EepromFields fields{image, settings, catalogue};
  SerialLink link{SerialLinkDeps{&port, timers, dialogs, catalogue, work_tabs}};
  EepromTransfer transfer{
      EepromTransferDeps{link, image, fields, eeprom_log, terminal_log, dialogs, catalogue, work_tabs, clock}};
  TransferRig() {
    OpenError unused;
    port.Open(SerialParameters{}, unused);
    link.SetLog(LinkLog::Eeprom, &eeprom_log);
    link.SetLog(LinkLog::Firmware, &firmware_log);
    link.SetLog(LinkLog::Terminal, &terminal_log);
    transfer.ConnectToLink();
    sim::FillDemoEeprom(memories);
  }

  // Answers the commands written so far, one at a time, until nothing is left or max_replies
  // have been delivered.
  int Pump(int max_replies = 1 << 30) { return port.Pump(max_replies); }

  FakeTimer& reply_timer() { return *timers.created.at(0); }

  std::string ImageRow(int row) const { return image.RowText(row); }
  std::string MemoryRow(int row) const {
    std::string s;
    for (int c = 0; c < 16; ++c) s += IntToHex(memories.eeprom[static_cast<std::size_t>(row * 16 + c)], 2);
    return s;
  }
};

}  // namespace tevarro::testing
