// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serial_link.h"

#include <array>

#include "shell/catalogue_keys.h"
#include "shell/own_texts.h"

namespace tevarro {

namespace {

constexpr int kReplyTimeoutMs = 15000;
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
};

SerialLink::SerialLink(SerialLinkDeps deps) : deps_(deps), impl_(std::make_unique<Impl>()) {
  impl_->reply_timer = deps_.timers.CreateTimer();
  impl_->reply_timer->SetHandler([this] { OnReplyTimeout(); });
  if (deps_.port) deps_.port->SetReceiveHandler([this](std::string_view chunk) { OnReceived(chunk); });
}

SerialLink::~SerialLink() {
  // The port belongs to the host and outlives the link: it must not call back into a dead link.
  if (deps_.port) deps_.port->SetReceiveHandler(nullptr);
}

void SerialLink::SetClient(ReplyRoute route, SerialClient* client) {
  impl_->clients[static_cast<std::size_t>(route)] = client;
}

void SerialLink::SetLog(LinkLog log, LogView* view) {
  if (log != LinkLog::None) impl_->logs[static_cast<std::size_t>(log)] = view;
}

SerialClient* SerialLink::ClientOf(ReplyRoute route) const { return impl_->clients[static_cast<std::size_t>(route)]; }

void SerialLink::Log(LinkLog log, const std::string& line) {
  if (LogView* view = impl_->logs[static_cast<std::size_t>(log)]) view->Append(line);
}

void SerialLink::SendCommand(const std::string& command) {
  const OperationKindRow& row = KindRowOf(operation_kind_);
  // Before the log line: the EEPROM status shows the row whose command is logged.
  if (SerialClient* client = ClientOf(row.route)) client->OnBeforeSend(command);
  if (row.log != LinkLog::Terminal) Log(row.log, command);
  // TerminalLog doubles as the traffic monitor: every command goes there.
  Log(LinkLog::Terminal, command);
  RestartReplyTimer(kReplyTimeoutMs);
  std::string error;
  // The log entries and the armed time-out stay after a failed write: the time-out then ends
  // the operation and gives the pages back.
  if (deps_.port == nullptr) {
    deps_.dialogs.ShowError(OwnMessage(OwnText::NoSerialPortToSend));
  } else if (!deps_.port->Write(command, error)) {
    deps_.dialogs.ShowError(error);
  }
}

void SerialLink::RestartReplyTimer(int interval_ms) {
  impl_->armed_interval_ms = interval_ms;
  impl_->reply_timer->Start(interval_ms);
}

void SerialLink::StopReplyTimer() { impl_->reply_timer->Stop(); }

bool SerialLink::ReplyTimerActive() const { return impl_->reply_timer->IsActive(); }

std::string SerialLink::NoReplyDialogText() const {
  return deps_.catalogue.Text(msg::kNoReply) + "\r\n" + deps_.catalogue.Text(msg::kNoReplyAdvice);
}

void SerialLink::OnReceived(std::string_view chunk) {
  const bool was_waiting = impl_->reply_timer->IsActive();
  impl_->reply_timer->Stop();
  reply_buffer_.append(chunk);
  if (reply_buffer_.size() > 1 && reply_buffer_.back() == kCarriageReturn) {
    // Taken out before the client runs: a client that sends the next command may see its reply
    // delivered before it returns (a synchronous peer), and that reply must not be erased.
    std::string line = std::move(reply_buffer_);
    reply_buffer_.clear();
    if (SerialClient* client = ClientOf(RouteOf(operation_kind_))) client->OnLine(line);
    return;
  }
  // A reply that stops before its carriage return would otherwise wait forever with the pages
  // disabled: keep the time-out running while a command is outstanding, so silence still ends it.
  if (was_waiting) impl_->reply_timer->Start(impl_->armed_interval_ms);
}

void SerialLink::OnReplyTimeout() {
  // What came before the silence is a broken reply: left in the buffer, it would be glued in
  // front of the next operation's first reply and spoil it.
  reply_buffer_.clear();
  const TimeoutBranch& branch = KindRowOf(operation_kind_).timeout;
  SerialClient* client = ClientOf(branch.client);
  // The client first: the EEPROM status is already cleared while the no-reply dialog is up.
  if (client) client->OnReplyTimeout();
  if (branch.report != TimeoutReport::Client || !client) {
    Log(branch.log, deps_.catalogue.Text(msg::kNoReply));
    if (branch.report != TimeoutReport::LogOnly) deps_.dialogs.ShowError(NoReplyDialogText());
  }
  impl_->reply_timer->Stop();
  deps_.work_tabs.EnableWorkTabs();
}

}  // namespace tevarro
