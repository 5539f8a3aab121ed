// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Terminal" page's logic: a typed line goes out as a command; every line the dispatch gives
// the terminal route lands in TerminalLog. Each command holds the decoder's links until its reply
// or its time-out, so that no other operation starts under it.
#include <optional>
#include <string>
#include <string_view>

#include "serial/serial_client.h"
#include "serial/serial_link.h"
#include "serial/terminal_history.h"
#include "shell/log_view.h"
#include "shell/operation.h"

namespace tevarro {

// What the terminal puts after a typed line. The service monitor frames its commands by their
// own grammar and wants none; other monitors and boot prompts want a carriage return or both.
enum class LineEnding { None, Cr, Lf, CrLf };
inline constexpr LineEnding kLineEndings[] = {LineEnding::None, LineEnding::Cr, LineEnding::Lf, LineEnding::CrLf};
std::string_view LineEndingBytes(LineEnding ending);

struct TerminalCommand {
  std::string line;   // the bytes as they go on the wire (no terminator is added)
  bool checksum = true;  // closed by the command checksum ("Añadir checksum")
  // The composed job this command runs inside of, which holds the links already.
  BusyOwner within = BusyOwner::None;
  // Sent after the line (and its checksum).
  LineEnding ending = LineEnding::None;
};

struct TerminalResult : Result {
  std::string sent;                  // what went on the wire
  std::optional<std::string> reply;  // the reply line, carriage return included; none without one
  std::string abandoned;             // no reply: the bytes that came without a carriage return
};

class Terminal final : public SerialClient {
 public:
  // Becomes the client of the terminal route.
  Terminal(SerialLink& link, LogView& terminal_log);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Sends one command; finished reports its reply or its time-out. False when nothing went out:
  // an empty line (OperationKind is left as it was), a stop asked for before it, or another
  // operation holding the links (said through ctx). A command sent while the last one still waits
  // goes out too, as the page always allowed: the wait, and the result, are then the new one's.
  bool Start(const TerminalCommand& command, OperationContext& ctx);

  // The lines typed, for Up and Down; the window opens its file in the data directory.
  TerminalHistory& history() { return history_; }
  // Enter with the line as the box shows it (UTF-8): it joins the history, then goes out as the
  // box's text in Windows-1252 bytes; typed is emptied when it went out. A history file that
  // cannot be written is reported through history_error; the command is sent all the same.
  bool EnterTyped(std::string& typed, bool checksum, OperationContext& ctx, Message& history_error,
                  LineEnding ending = LineEnding::None);

  bool waiting() const { return waiting_; }
  const TerminalResult& last_result() const { return result_; }
  Signal<const TerminalResult&> finished;

  // A reply of the terminal route: the line goes to TerminalLog and nowhere else.
  void OnLine(const std::string& line) override;
  void OnReplyTimeout() override {}
  // The link has logged the no-reply text; the command ends without a reply.
  bool EndAfterTimeout(const Message* dialog) override;
  bool ShowLinkError(const Message& reason) override;

 private:
  void End(Outcome outcome);

  SerialLink& link_;
  LogView& terminal_log_;
  TerminalHistory history_;
  std::optional<OperationContext> ctx_;
  bool waiting_ = false;
  TerminalResult result_;
};

}  // namespace tevarro
