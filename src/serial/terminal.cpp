// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/terminal.h"

#include "shell/hex.h"
#include "shell/text_encoding.h"

namespace tevarro {

// Turns a line into wire bytes, sends it over the serial link and waits for one reply line. Start
// takes the busy lock and sets waiting_; OnLine or EndAfterTimeout then leads to End, which
// releases the lock and emits finished. ShowLinkError only adds a message to the result and leaves
// the wait running.
std::string_view LineEndingBytes(LineEnding ending) {
  switch (ending) {
    case LineEnding::None: return {};
    case LineEnding::Cr: return "\r";
    case LineEnding::Lf: return "\n";
    case LineEnding::CrLf: return "\r\n";
  }
  return {};
}

Terminal::Terminal(SerialLink& link, LogView& terminal_log) : link_(link), terminal_log_(terminal_log) {
  link_.SetClient(ReplyRoute::Terminal, this);
}

Terminal::~Terminal() {
  link_.SetClient(ReplyRoute::Terminal, nullptr);
  if (waiting_ && ctx_) ctx_->busy.Release(BusyOwner::Terminal);
}

bool Terminal::Start(const TerminalCommand& command, OperationContext& ctx) {
  if (command.line.empty()) return false;
  TerminalResult result;
  result.total = 1;
  result.first_not_done = 0;
  if (ctx.stop.Requested()) {
    result.outcome = Outcome::Cancelled;
    // A refused call must not overwrite the result of a command that still waits for its reply.
    if (!waiting_) result_ = result;
    return false;
  }
  // While a command waits, the terminal already has the lock, so a new one skips TryTake and takes
  // over the wait: the next line received counts as its reply.
  if (!waiting_ && !ctx.busy.TryTake(BusyOwner::Terminal, command.within)) {
    ReportError(ctx, result, BusyRefusal(ctx.busy.holder()));
    if (!waiting_) result_ = result;
    return false;
  }
  waiting_ = true;
  ctx_.emplace(ctx);
  result_ = result;
  // The checksum covers the command only; a line ending the user chose follows it.
  result_.sent = command.checksum ? AppendCommandChecksum(command.line) : command.line;
  result_.sent += LineEndingBytes(command.ending);
  link_.SetOperationKind(OperationKind::Terminal);
  link_.SendCommand(result_.sent);
  return true;
}

bool Terminal::EnterTyped(std::string& typed, bool checksum, OperationContext& ctx, Message& history_error,
                          LineEnding ending) {
  if (typed.empty()) return false;
  // The decoder speaks single bytes; the box holds Unicode.
  TerminalCommand command{Utf8ToCp1252(typed), checksum};
  command.ending = ending;
  // When nothing went out, typed and the history stay as they were, so the text can be sent again.
  if (!Start(command, ctx)) return false;
  history_.Add(typed, history_error);
  typed.clear();
  return true;
}

void Terminal::OnLine(const std::string& line) {
  terminal_log_.Append(line);
  if (!waiting_) return;
  result_.reply = line;
  End(Outcome::Done);
}

bool Terminal::EndAfterTimeout(const Message* dialog) {
  if (!waiting_) return false;
  result_.abandoned = link_.abandoned_reply();
  if (dialog != nullptr) ReportError(*ctx_, result_, *dialog);
  End(Outcome::Failed);
  return true;
}

bool Terminal::ShowLinkError(const Message& reason) {
  if (!waiting_) return false;
  ReportError(*ctx_, result_, reason);
  return true;
}

void Terminal::End(Outcome outcome) {
  waiting_ = false;
  result_.outcome = outcome;
  if (outcome == Outcome::Done) {
    result_.done = 1;
    result_.first_not_done.reset();
  }
  OperationContext& ctx = *ctx_;
  ctx.busy.Release(BusyOwner::Terminal);
  // The lock is free by now, so a handler may start the next command at once; that overwrites
  // result_, and the copy keeps the emitted result intact.
  const TerminalResult result = result_;
  finished.Emit(result);
}

}  // namespace tevarro
