// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/terminal.h"

#include "shell/hex.h"
#include "shell/text_encoding.h"

namespace tevarro {

Terminal::Terminal(SerialLink& link, const Settings& settings, LogView& terminal_log)
    : link_(link), settings_(settings), terminal_log_(terminal_log) {
  link_.SetClient(ReplyRoute::Terminal, this);
}

Terminal::~Terminal() { link_.SetClient(ReplyRoute::Terminal, nullptr); }

void Terminal::OnEnter(std::string& input) {
  if (input.empty()) return;
  link_.SetOperationKind(OperationKind::Terminal);
  // No terminator in either case: the service monitor frames commands by their own grammar.
  link_.SendCommand(settings_.Checksum ? AppendCommandChecksum(input) : input);
  input.clear();
}

void Terminal::OnEnterTyped(std::string& typed, Message& error) {
  if (typed.empty()) return;
  history_.Add(typed, error);
  // The decoder speaks single bytes; the box holds Unicode.
  std::string command = Utf8ToCp1252(typed);
  OnEnter(command);
  typed.clear();
}

void Terminal::OnLine(const std::string& line) { terminal_log_.Append(line); }

}  // namespace tevarro
