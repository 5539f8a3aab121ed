// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serial_link.h"

#include <array>

#include "shell/catalogue_keys.h"
#include "shell/own_texts.h"

namespace tevarro {

namespace {

constexpr char kCarriageReturn = '\r';

// Every kind has its row, and every code (12 to 254 included) finds one.
constexpr bool EveryKindHasOneRow() {
  for (std::size_t i = 0; i < std::size(kOperationKinds); ++i)
    for (std::size_t j = i + 1; j < std::size(kOperationKinds); ++j)
      if (kOperationKinds[i].kind == kOperationKinds[j].kind) return false;
  return kOperationKinds[0].kind == OperationKind::None;
}
static_assert(EveryKindHasOneRow(), "one row per OperationKind, None first");

}  // namespace

struct SerialLink::Impl {
  std::unique_ptr<OneShotTimer> reply_timer;
  // The interval the reply time-out was last armed with; a partial reply re-arms with it, so the
  // firmware upload's long wait keeps its length.
  int armed_interval_ms = kReplyTimeoutMs;
  std::array<SerialClient*, kReplyRouteCount> clients{};
  std::array<LogView*, kLinkLogCount> logs{};
  // The margin for a reply under way has been given since the last command.
  bool margin_given = false;
  // A too-long reply has been reported since the last command (a flood is reported once).
  bool long_reply_reported = false;
  // Counts every arming and stopping of the reply time-out: a time-out that waited for the busy
  // token is stale when the count moved on meanwhile (a reply came, another command went out).
  std::uint64_t generation = 0;
  // The time-out came due while another operation held the links; it runs at their release.
  bool expiry_pending = false;
};

SerialLink::SerialLink(SerialLinkDeps deps) : deps_(deps), impl_(std::make_shared<Impl>()) {
  impl_->reply_timer = deps_.timers.CreateTimer();
  impl_->reply_timer->SetHandler([this] { OnTimerExpired(); });
  if (deps_.port) {
    deps_.port->SetReceiveHandler([this](std::string_view chunk) { OnReceived(chunk); });
    deps_.port->SetErrorHandler([this](const Message& message) { OnPortError(message); });
  }
}

SerialLink::~SerialLink() {
  // The port belongs to the host and outlives the link: it must not call back into a dead link.
  if (deps_.port) {
    deps_.port->SetReceiveHandler(nullptr);
    deps_.port->SetErrorHandler(nullptr);
  }
}

void SerialLink::SetClient(ReplyRoute route, SerialClient* client) {
  impl_->clients[static_cast<std::size_t>(route)] = client;
}

void SerialLink::SetLog(LinkLog log, LogView* view) {
  if (log != LinkLog::None) impl_->logs[static_cast<std::size_t>(log)] = view;
}

SerialClient* SerialLink::ClientOf(ReplyRoute route) const { return impl_->clients[static_cast<std::size_t>(route)]; }

void SerialLink::Log(LinkLog log, const Message& line) {
  if (LogView* view = impl_->logs[static_cast<std::size_t>(log)]) view->Append(line);
}

void SerialLink::LogSent(LinkLog log, const std::string& command) {
  if (LogView* view = impl_->logs[static_cast<std::size_t>(log)]) view->Append(command, LogLineKind::Sent);
}

void SerialLink::SendCommand(const std::string& command) {
  const OperationKindRow& row = KindRowOf(operation_kind_);
  SerialClient* client = ClientOf(row.route);
  // Before the log line: the EEPROM status shows the row whose command is logged.
  if (client) client->OnBeforeSend(command);
  if (row.log != LinkLog::Terminal) LogSent(row.log, command);
  // TerminalLog doubles as the traffic monitor: every command goes there.
  LogSent(LinkLog::Terminal, command);
  impl_->long_reply_reported = false;
  abandoned_reply_.clear();
  RestartReplyTimer(kReplyTimeoutMs);
  Message error;
  // The log entries and the armed time-out stay after a failed write: the time-out then ends
  // the operation and gives the links back.
  bool written = true;
  if (deps_.port == nullptr) {
    written = false;
    error = Message(OwnText::NoSerialPortToSend);
  } else {
    written = deps_.port->Write(command, error);
  }
  if (!written && !(client && client->ShowLinkError(error))) deps_.dialogs.ShowError(error);
}

void SerialLink::RestartReplyTimer(int interval_ms) {
  impl_->armed_interval_ms = interval_ms;
  impl_->margin_given = false;
  ++impl_->generation;
  impl_->expiry_pending = false;
  impl_->reply_timer->Start(interval_ms);
}

void SerialLink::StopReplyTimer() {
  ++impl_->generation;
  impl_->expiry_pending = false;
  impl_->reply_timer->Stop();
}

bool SerialLink::ReplyTimerActive() const { return impl_->reply_timer->IsActive() || impl_->expiry_pending; }

Message SerialLink::NoReplyDialogText() const {
  return Message(Key::NoReply) + "\r\n" + Key::NoReplyAdvice;
}

void SerialLink::OnReceived(std::string_view chunk) {
  reply_buffer_.append(chunk);
  const bool complete = reply_buffer_.size() > 1 && reply_buffer_.back() == kCarriageReturn;
  if (reply_buffer_.size() > kMaxReplyLength) {
    DropLongReply();
    return;
  }
  if (complete) {
    StopReplyTimer();
    // Taken out before the client runs: a client that sends the next command may see its reply
    // delivered before it returns (a synchronous peer), and that reply must not be erased.
    std::string line = std::move(reply_buffer_);
    reply_buffer_.clear();
    if (SerialClient* client = ClientOf(RouteOf(operation_kind_))) client->OnLine(line);
    return;
  }
  // A partial reply leaves the time-out running as the command armed it: a decoder that sends a
  // byte now and then, or noise without a carriage return, cannot hold the operation forever.
}

void SerialLink::DropLongReply() {
  if (abandoned_reply_.size() < kMaxReplyLength) abandoned_reply_ += reply_buffer_;
  reply_buffer_.clear();
  if (impl_->long_reply_reported) return;
  impl_->long_reply_reported = true;
  const LinkLog log = KindRowOf(operation_kind_).log;
  const Message text(OwnText::ReplyTooLong, {std::to_string(kMaxReplyLength)});
  if (log != LinkLog::None && log != LinkLog::Terminal) Log(log, text);
  Log(LinkLog::Terminal, text);
}

void SerialLink::OnTimerExpired() {
  // The time-out belongs to the operation that waits for the reply. While another one holds the
  // links (a JTAG operation refreshing the window), it must not fire inside that operation: it
  // waits for the release, and is dropped if the wait ended otherwise meanwhile.
  const std::uint64_t generation = impl_->generation;
  impl_->expiry_pending = true;
  std::weak_ptr<Impl> alive = impl_;
  deps_.busy.RunWhenFreeOf(KindRowOf(operation_kind_).owner, [this, alive, generation] {
    const auto impl = alive.lock();
    if (!impl || impl->generation != generation || !impl->expiry_pending) return;
    impl->expiry_pending = false;
    Expire();
  });
}

void SerialLink::Expire() {
  // A reply that started just before the time-out is not cut off; one that trickles on past the
  // margin is given up.
  if (!reply_buffer_.empty() && !impl_->margin_given) {
    impl_->margin_given = true;
    ++impl_->generation;
    impl_->reply_timer->Start(kPartialReplyMarginMs);
    return;
  }
  OnReplyTimeout();
}

void SerialLink::OnPortError(const Message& message) {
  reply_buffer_.clear();
  const bool waiting = ReplyTimerActive();
  StopReplyTimer();
  if (waiting) {
    const TimeoutBranch& branch = KindRowOf(operation_kind_).timeout;
    SerialClient* client = ClientOf(branch.client);
    if (client) client->OnReplyTimeout();
    Log(branch.log, message);
    if (client && client->EndAfterTimeout(&message)) return;
  }
  deps_.dialogs.ShowError(message);
}

void SerialLink::OnReplyTimeout() {
  // What came before the silence is a broken reply: left in the buffer, it would be glued in
  // front of the next operation's first reply and spoil it.
  if (abandoned_reply_.size() < kMaxReplyLength) abandoned_reply_ += reply_buffer_;
  reply_buffer_.clear();
  // Stopped before the client ends its operation: whatever starts next arms its own.
  StopReplyTimer();
  const TimeoutBranch& branch = KindRowOf(operation_kind_).timeout;
  SerialClient* client = ClientOf(branch.client);
  // The client first: the EEPROM status is already cleared when the no-reply text is logged.
  if (client) client->OnReplyTimeout();
  if (branch.report == TimeoutReport::Client && client) return;
  Log(branch.log, Key::NoReply);
  const Message dialog = NoReplyDialogText();
  const Message* due = branch.report == TimeoutReport::LogOnly ? nullptr : &dialog;
  const bool shown = client && client->EndAfterTimeout(due);
  if (!shown && due) deps_.dialogs.ShowError(*due);
}

}  // namespace tevarro
