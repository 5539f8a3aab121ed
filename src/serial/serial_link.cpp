#include "serial/serial_link.h"

#include <array>

namespace tevarro {

namespace {

constexpr int kReplyTimeoutMs = 15000;
constexpr char kCarriageReturn = '\r';

constexpr int kNoReplyText = 43;       // "¡ No hay respuesta del decodificador en ese puerto serie !"
constexpr int kNoReplyAdviceText = 44;  // "Comprueba que está en Modo de Servicio y que el puerto es el adecuado."

bool IsEepromKind(std::uint8_t kind) { return (kind >= 1 && kind <= 3) || (kind >= 5 && kind <= 10); }

bool IsFirmwareLogKind(std::uint8_t kind) {
  return kind == OperationKind::FirmwareUpload || kind == OperationKind::ParallelPortTest;
}

constexpr std::size_t kRouteCount = 6;

std::size_t RouteIndex(ReplyRoute route) { return static_cast<std::size_t>(route); }

}  // namespace

ReplyRoute RouteOf(std::uint8_t operation_kind) {
  switch (operation_kind) {
    case OperationKind::EepromReadAll:
    case OperationKind::EepromReadLow:
    case OperationKind::EepromReadRow:
      return ReplyRoute::EepromRead;
    case OperationKind::EepromWriteAll:
    case OperationKind::EepromWriteRow:
    case OperationKind::EepromWriteLow:
      return ReplyRoute::EepromWrite;
    case OperationKind::EepromVerifyAll:
    case OperationKind::EepromVerifyLow:
    case OperationKind::EepromVerifyRow:
      return ReplyRoute::EepromVerify;
    case OperationKind::FirmwareUpload:
      return ReplyRoute::FirmwareUpload;
    case OperationKind::ParallelPortTest:
      return ReplyRoute::ParallelPortTest;
    default:
      return ReplyRoute::Terminal;
  }
}

struct SerialLink::Impl {
  std::unique_ptr<OneShotTimer> reply_timer;
  // The interval the reply time-out was last armed with; a partial reply re-arms with it, so the
  // firmware upload's long wait keeps its length.
  int armed_interval_ms = kReplyTimeoutMs;
  std::array<std::function<void(const std::string&)>, kRouteCount> handlers;
  std::function<void()> eeprom_send_hook;
  std::function<void()> eeprom_timeout_hook;
  std::function<void()> firmware_timeout_hook;
};

SerialLink::SerialLink(SerialLinkDeps deps) : deps_(deps), impl_(std::make_unique<Impl>()) {
  impl_->reply_timer = deps_.timers.CreateTimer();
  impl_->reply_timer->SetHandler([this] { OnReplyTimeout(); });
  deps_.port.SetReceiveHandler([this](std::string_view chunk) { OnReceived(chunk); });
}

SerialLink::~SerialLink() {
  // The port belongs to the host and outlives the link: it must not call back into a dead link.
  deps_.port.SetReceiveHandler(nullptr);
}

void SerialLink::SendCommand(const std::string& command) {
  if (IsEepromKind(operation_kind_)) {
    if (impl_->eeprom_send_hook) impl_->eeprom_send_hook();
    deps_.eeprom_log.Append(command);
  }
  if (IsFirmwareLogKind(operation_kind_)) deps_.firmware_log.Append(command);
  deps_.terminal_log.Append(command);
  RestartReplyTimer(kReplyTimeoutMs);
  std::string error;
  // The log entries and the armed time-out stay after a failed write: the time-out then ends
  // the operation and gives the pages back.
  if (!deps_.port.Write(command, error)) deps_.dialogs.ShowError(error);
}

void SerialLink::RestartReplyTimer(int interval_ms) {
  impl_->armed_interval_ms = interval_ms;
  impl_->reply_timer->Start(interval_ms);
}

void SerialLink::StopReplyTimer() { impl_->reply_timer->Stop(); }

bool SerialLink::ReplyTimerActive() const { return impl_->reply_timer->IsActive(); }

void SerialLink::SetReplyHandler(ReplyRoute route, std::function<void(const std::string& line)> handler) {
  impl_->handlers[RouteIndex(route)] = std::move(handler);
}

void SerialLink::SetEepromSendHook(std::function<void()> hook) { impl_->eeprom_send_hook = std::move(hook); }

void SerialLink::SetEepromTimeoutHook(std::function<void()> hook) { impl_->eeprom_timeout_hook = std::move(hook); }

void SerialLink::SetFirmwareTimeoutHook(std::function<void()> hook) {
  impl_->firmware_timeout_hook = std::move(hook);
}

std::string SerialLink::NoReplyDialogText() const {
  return deps_.catalogue.Text(kNoReplyText) + "\r\n" + deps_.catalogue.Text(kNoReplyAdviceText);
}

void SerialLink::OnReceived(std::string_view chunk) {
  const bool was_waiting = impl_->reply_timer->IsActive();
  impl_->reply_timer->Stop();
  reply_buffer_.append(chunk);
  if (reply_buffer_.size() > 1 && reply_buffer_.back() == kCarriageReturn) {
    // Taken out before the handler runs: a handler that sends the next command may see its reply
    // delivered before it returns (a synchronous peer), and that reply must not be erased.
    std::string line = std::move(reply_buffer_);
    reply_buffer_.clear();
    const auto& handler = impl_->handlers[RouteIndex(RouteOf(operation_kind_))];
    if (handler) handler(line);
    return;
  }
  // A reply that stops before its carriage return would otherwise wait forever with the pages
  // disabled: keep the time-out running while a command is outstanding, so silence still ends it.
  if (was_waiting) impl_->reply_timer->Start(impl_->armed_interval_ms);
}

void SerialLink::OnReplyTimeout() {
  const std::string& no_reply = deps_.catalogue.Text(kNoReplyText);
  switch (operation_kind_) {
    case OperationKind::FirmwareUpload:
      if (impl_->firmware_timeout_hook) {
        impl_->firmware_timeout_hook();
      } else {
        // Without the upload's own phase handling, the first phase's report.
        deps_.firmware_log.Append(no_reply);
        deps_.dialogs.ShowError(NoReplyDialogText());
      }
      break;
    case OperationKind::ParallelPortTest:
      deps_.firmware_log.Append(no_reply);
      deps_.dialogs.ShowError(NoReplyDialogText());
      break;
    case OperationKind::Terminal:
      deps_.terminal_log.Append(no_reply);
      break;
    default:
      if (impl_->eeprom_timeout_hook) impl_->eeprom_timeout_hook();
      deps_.eeprom_log.Append(no_reply);
      deps_.dialogs.ShowError(NoReplyDialogText());
      break;
  }
  impl_->reply_timer->Stop();
  deps_.work_tabs.EnableWorkTabs();
}

}  // namespace tevarro
