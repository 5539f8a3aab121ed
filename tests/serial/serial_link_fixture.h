#pragma once
// A SerialLink on a fake port and a fake timer, with the logs and services it reports through.
#include <gtest/gtest.h>

#include "serial/serial_link.h"
#include "support/fake_serial_port.h"
#include "support/fakes.h"

namespace tevarro::testing {

class SerialLinkTest : public ::testing::Test {
 protected:
  FakeSerialPort port;
  FakeTimerFactory timers;
  FakeDialogs dialogs;
  MessageCatalogue catalogue;
  WorkTabs work_tabs;
  LogView eeprom_log, terminal_log, firmware_log;
  SerialLink link{SerialLinkDeps{port, timers, dialogs, catalogue, work_tabs, eeprom_log, terminal_log, firmware_log}};

  FakeTimer& timer() { return *timers.created.at(0); }
  std::string NoReply() const { return catalogue.Text(43); }
};

}  // namespace tevarro::testing
