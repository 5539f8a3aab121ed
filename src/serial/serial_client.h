// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the owner of a reply route implements: the EEPROM transfer, the terminal, the firmware
// upload and the port check. The link calls it; the client never repeats what the link did.
#include <string>

#include "shell/message.h"

namespace tevarro {

class SerialClient {
 public:
  virtual ~SerialClient() = default;
  // A complete reply line of this client's route, carriage return included.
  virtual void OnLine(const std::string& line) = 0;
  // The reply time-out fired (or the port failed) while one of this client's kinds was current.
  // The client resets its own state here, so that the status is already clear when the link logs
  // the no-reply text. For kinds whose time-out branch is "client handles it" (the firmware
  // upload, whose messages depend on its phase) the client does everything, and ends.
  virtual void OnReplyTimeout() = 0;
  // Right after the link's log line: the client shows dialog (null: none is due) through its
  // operation's context, so that it is part of the result, and ends the operation. False when no
  // operation of this client was waiting: the link then shows the dialog itself.
  virtual bool EndAfterTimeout(const Message* dialog) {
    (void)dialog;
    return false;
  }
  // A command of this client's kinds is about to be sent (before the link logs it).
  virtual void OnBeforeSend(const std::string& command) { (void)command; }
  // Writing one of this client's commands failed: the reason is shown through the operation's
  // context (the reply time-out still ends the wait). False when no operation runs.
  virtual bool ShowLinkError(const Message& reason) {
    (void)reason;
    return false;
  }
};

}  // namespace tevarro
