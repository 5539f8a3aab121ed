#pragma once
// The "Terminal" page's logic: a typed line goes out as a command; every line the dispatch gives
// the terminal route lands in TerminalLog.
#include <string>

#include "serial/log_view.h"
#include "serial/serial_link.h"
#include "shell/settings.h"

namespace tevarro {

class Terminal {
 public:
  // Registers the terminal reply handler on the link.
  Terminal(SerialLink& link, const Settings& settings, LogView& terminal_log);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Enter in the input box: sends input (bytes as they go on the wire) as a terminal command,
  // with the command checksum when the Checksum setting is on, and empties input. An empty input
  // sends nothing and leaves OperationKind as it was.
  void OnEnter(std::string& input);

  // The terminal route's reply handler: the line goes to TerminalLog and nowhere else.
  void OnReply(const std::string& line);

 private:
  SerialLink& link_;
  const Settings& settings_;
  LogView& terminal_log_;
};

}  // namespace tevarro
