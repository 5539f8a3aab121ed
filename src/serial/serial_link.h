#pragma once
// The one-command-one-reply conversation with the decoder's service monitor: SendCommand, the
// receive path with its line assembly, the dispatch by OperationKind and the reply time-out.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "serial/log_view.h"
#include "serial/serial_port.h"
#include "shell/host.h"
#include "shell/message_catalogue.h"
#include "shell/timer.h"
#include "shell/work_tabs.h"

namespace tevarro {

// The serial operation started last; selects the reply handler and the time-out branch.
namespace OperationKind {
constexpr std::uint8_t None = 0;
constexpr std::uint8_t EepromReadAll = 1;
constexpr std::uint8_t EepromWriteAll = 2;
constexpr std::uint8_t EepromVerifyAll = 3;
constexpr std::uint8_t FirmwareUpload = 4;
constexpr std::uint8_t EepromWriteRow = 5;
constexpr std::uint8_t EepromReadLow = 6;
constexpr std::uint8_t EepromWriteLow = 7;
constexpr std::uint8_t EepromVerifyLow = 8;
constexpr std::uint8_t EepromReadRow = 9;
constexpr std::uint8_t EepromVerifyRow = 10;
constexpr std::uint8_t ParallelPortTest = 11;
constexpr std::uint8_t Terminal = 255;
}  // namespace OperationKind

// Where a complete reply line goes.
enum class ReplyRoute { EepromRead, EepromWrite, EepromVerify, FirmwareUpload, ParallelPortTest, Terminal };

// The route of a kind, as the dispatch table fixes it (0 and every code above 11: terminal).
ReplyRoute RouteOf(std::uint8_t operation_kind);

struct SerialLinkDeps {
  SerialPort& port;
  TimerFactory& timers;
  DialogHost& dialogs;
  const MessageCatalogue& catalogue;
  WorkTabs& work_tabs;
  LogView& eeprom_log;
  LogView& terminal_log;
  LogView& firmware_log;
};

class SerialLink {
 public:
  explicit SerialLink(SerialLinkDeps deps);
  ~SerialLink();

  std::uint8_t operation_kind() const { return operation_kind_; }
  // Set by an operation when it starts; finishing leaves it unchanged.
  void SetOperationKind(std::uint8_t kind) { operation_kind_ = kind; }

  // Logs the command, arms the 15000 ms reply time-out and writes the text, without terminator.
  void SendCommand(const std::string& command);
  // Re-arms the reply time-out with another interval (the firmware upload's long wait).
  void RestartReplyTimer(int interval_ms);
  void StopReplyTimer();
  bool ReplyTimerActive() const;

  // Handler of complete reply lines (carriage return included) for one route; a route without
  // a handler drops its lines.
  void SetReplyHandler(ReplyRoute route, std::function<void(const std::string& line)> handler);
  // Called by SendCommand for the EEPROM kinds before logging (the status "address" value).
  void SetEepromSendHook(std::function<void()> hook);
  // Subsystem-specific part of the time-out: EEPROM status reset, firmware phase messages.
  // The link itself logs, shows the no-reply dialog where due, stops the timer and enables the tabs.
  // The EEPROM hook runs first, then the link logs traduc43 in EepromLog and shows the dialog.
  // The firmware hook does the whole kind-4 branch (its log lines and dialogs depend on the phase;
  // NoReplyDialogText() serves phase 0); without a hook the link reports phase 0.
  void SetEepromTimeoutHook(std::function<void()> hook);
  void SetFirmwareTimeoutHook(std::function<void()> hook);
  // The no-reply dialog: traduc43, carriage return, line feed, traduc44.
  std::string NoReplyDialogText() const;

  // The receive path: the link installs itself as the port's receive handler when constructed
  // (and removes itself when destroyed); hosts and tests may also call it directly.
  void OnReceived(std::string_view chunk);
  // The reply time-out (public so that hosts and tests can drive it like the timer does).
  void OnReplyTimeout();

  const std::string& reply_buffer() const { return reply_buffer_; }

 private:
  struct Impl;
  SerialLinkDeps deps_;
  std::uint8_t operation_kind_ = OperationKind::None;
  std::string reply_buffer_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tevarro
