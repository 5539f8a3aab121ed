// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Terminal" page's logic: a typed line goes out as a command; every line the dispatch gives
// the terminal route lands in TerminalLog.
#include <string>

#include "serial/serial_client.h"
#include "serial/serial_link.h"
#include "serial/terminal_history.h"
#include "shell/log_view.h"
#include "shell/settings.h"

namespace tevarro {

class Terminal final : public SerialClient {
 public:
  // Becomes the client of the terminal route.
  Terminal(SerialLink& link, const Settings& settings, LogView& terminal_log);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Enter in the input box: sends input (bytes as they go on the wire) as a terminal command,
  // with the command checksum when the Checksum setting is on, and empties input. An empty input
  // sends nothing and leaves OperationKind as it was.
  void OnEnter(std::string& input);

  // The lines typed, for Up and Down; the window opens its file in the data directory.
  TerminalHistory& history() { return history_; }
  // Enter with the line as the box shows it (UTF-8): it joins the history, then goes out as
  // OnEnter sends it (the box's text as Windows-1252 bytes). A history file that cannot be
  // written is reported through error; the command is sent all the same.
  void OnEnterTyped(std::string& typed, Message& error);

  // A reply of the terminal route: the line goes to TerminalLog and nowhere else.
  void OnLine(const std::string& line) override;
  // The link has already logged the no-reply text; the terminal keeps no state to reset.
  void OnReplyTimeout() override {}

 private:
  SerialLink& link_;
  const Settings& settings_;
  LogView& terminal_log_;
  TerminalHistory history_;
};

}  // namespace tevarro
