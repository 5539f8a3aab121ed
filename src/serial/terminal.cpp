#include "serial/terminal.h"

#include "serial/hex.h"

namespace tevarro {

Terminal::Terminal(SerialLink& link, const Settings& settings, LogView& terminal_log)
    : link_(link), settings_(settings), terminal_log_(terminal_log) {
  link_.SetReplyHandler(ReplyRoute::Terminal, [this](const std::string& line) { OnReply(line); });
}

Terminal::~Terminal() { link_.SetReplyHandler(ReplyRoute::Terminal, nullptr); }

void Terminal::OnEnter(std::string& input) {
  if (input.empty()) return;
  link_.SetOperationKind(OperationKind::Terminal);
  // No terminator in either case: the service monitor frames commands by their own grammar.
  link_.SendCommand(settings_.Checksum ? AppendCommandChecksum(input) : input);
  input.clear();
}

void Terminal::OnReply(const std::string& line) { terminal_log_.Append(line); }

}  // namespace tevarro
