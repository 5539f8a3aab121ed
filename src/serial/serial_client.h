// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the owner of a reply route implements: the EEPROM transfer, the terminal, the firmware
// upload and the port check. The link calls it; the client never repeats what the link did.
#include <string>

namespace tevarro {

// What a route's owner (EEPROM transfer, terminal, firmware upload, port check) implements.
class SerialClient {
 public:
  virtual ~SerialClient() = default;
  // A complete reply line of this client's route, carriage return included.
  virtual void OnLine(const std::string& line) = 0;
  // The reply time-out fired while one of this client's kinds was current. Right after this
  // returns the link does what the kind table says (its log line, the no-reply dialog where
  // due), so a client resets its own state here and the status is already clear while the
  // dialog is up; for kinds whose time-out branch is "client handles it" (the firmware upload,
  // whose messages depend on its phase) the client does everything. Afterwards the link stops
  // the timer and enables the work tabs.
  virtual void OnReplyTimeout() = 0;
  // A command of this client's kinds is about to be sent (before the link logs it).
  virtual void OnBeforeSend(const std::string& command) { (void)command; }
};

}  // namespace tevarro
