// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one-command-one-reply conversation with the decoder's service monitor: SendCommand, the
// receive path with its line assembly, the dispatch by OperationKind and the reply time-out.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "serial/serial_client.h"
#include "serial/serial_port.h"
#include "shell/busy.h"
#include "shell/host.h"
#include "shell/log_view.h"
#include "shell/timer.h"

namespace tevarro {

// The serial operation started last; selects the reply route and the time-out branch.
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

// Where a complete reply line goes: each route has at most one client.
enum class ReplyRoute : std::uint8_t { EepromRead, EepromWrite, EepromVerify, FirmwareUpload, ParallelPortTest, Terminal };
inline constexpr std::size_t kReplyRouteCount = 6;

// The log views the link writes to. TerminalLog gets every command; a kind may name one more.
enum class LinkLog : std::uint8_t { None, Eeprom, Firmware, Terminal };
inline constexpr std::size_t kLinkLogCount = 4;

// What the link itself reports when the reply time-out fires.
enum class TimeoutReport : std::uint8_t {
  LogAndDialog,  // the no-reply text in the branch's log, then the no-reply dialog
  LogOnly,       // the no-reply text in the branch's log, no dialog
  // Nothing: the client reports, because its messages depend on its own state (the firmware
  // upload's phase). Without a client the link reports as LogAndDialog.
  Client,
};

struct TimeoutBranch {
  ReplyRoute client;  // whose OnReplyTimeout runs, before the link's report
  LinkLog log;        // where the no-reply text goes
  TimeoutReport report;
};

// One row per OperationKind: who gets its replies, where its commands are logged besides
// TerminalLog, what its time-out does, and which holder of the busy token waits for its replies.
struct OperationKindRow {
  std::uint8_t kind;
  ReplyRoute route;
  LinkLog log;
  TimeoutBranch timeout;
  BusyOwner owner;
};

inline constexpr TimeoutBranch kEepromTimeout{ReplyRoute::EepromRead, LinkLog::Eeprom, TimeoutReport::LogAndDialog};

inline constexpr OperationKindRow kOperationKinds[] = {
    // Nothing started yet: stray lines are the terminal's, a time-out is reported as an EEPROM one.
    {OperationKind::None, ReplyRoute::Terminal, LinkLog::None, kEepromTimeout, BusyOwner::None},
    {OperationKind::EepromReadAll, ReplyRoute::EepromRead, LinkLog::Eeprom, kEepromTimeout, BusyOwner::EepromTransfer},
    {OperationKind::EepromWriteAll, ReplyRoute::EepromWrite, LinkLog::Eeprom, kEepromTimeout,
     BusyOwner::EepromTransfer},
    {OperationKind::EepromVerifyAll, ReplyRoute::EepromVerify, LinkLog::Eeprom, kEepromTimeout,
     BusyOwner::EepromTransfer},
    {OperationKind::FirmwareUpload, ReplyRoute::FirmwareUpload, LinkLog::Firmware,
     {ReplyRoute::FirmwareUpload, LinkLog::Firmware, TimeoutReport::Client}, BusyOwner::FirmwareUpload},
    {OperationKind::EepromWriteRow, ReplyRoute::EepromWrite, LinkLog::Eeprom, kEepromTimeout, BusyOwner::EepromTransfer},
    {OperationKind::EepromReadLow, ReplyRoute::EepromRead, LinkLog::Eeprom, kEepromTimeout, BusyOwner::EepromTransfer},
    {OperationKind::EepromWriteLow, ReplyRoute::EepromWrite, LinkLog::Eeprom, kEepromTimeout, BusyOwner::EepromTransfer},
    {OperationKind::EepromVerifyLow, ReplyRoute::EepromVerify, LinkLog::Eeprom, kEepromTimeout,
     BusyOwner::EepromTransfer},
    {OperationKind::EepromReadRow, ReplyRoute::EepromRead, LinkLog::Eeprom, kEepromTimeout, BusyOwner::EepromTransfer},
    {OperationKind::EepromVerifyRow, ReplyRoute::EepromVerify, LinkLog::Eeprom, kEepromTimeout,
     BusyOwner::EepromTransfer},
    {OperationKind::ParallelPortTest, ReplyRoute::ParallelPortTest, LinkLog::Firmware,
     {ReplyRoute::ParallelPortTest, LinkLog::Firmware, TimeoutReport::LogAndDialog}, BusyOwner::PortCheck},
    {OperationKind::Terminal, ReplyRoute::Terminal, LinkLog::None,
     {ReplyRoute::Terminal, LinkLog::Terminal, TimeoutReport::LogOnly}, BusyOwner::Terminal},
};

// The row of a kind; a code without a row of its own (12 to 254 are never set) behaves like None.
constexpr const OperationKindRow& KindRowOf(std::uint8_t operation_kind) {
  for (const auto& row : kOperationKinds)
    if (row.kind == operation_kind) return row;
  return kOperationKinds[0];
}

constexpr ReplyRoute RouteOf(std::uint8_t operation_kind) { return KindRowOf(operation_kind).route; }

struct SerialLinkDeps {
  SerialPort* port;  // null in a host without a serial port: every command then times out
  TimerFactory& timers;
  // Where the link shows what no running operation takes (a stray time-out, a port that went away
  // while nothing waited).
  DialogHost& dialogs;
  // The reply time-out of a kind fires only while its owner holds the token or nobody does.
  BusyToken& busy;
};

class SerialLink {
 public:
  explicit SerialLink(SerialLinkDeps deps);
  ~SerialLink();
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  std::uint8_t operation_kind() const { return operation_kind_; }
  // Set by an operation when it starts; finishing leaves it unchanged.
  void SetOperationKind(std::uint8_t kind) { operation_kind_ = kind; }

  // The client of one route (nullptr removes it); a route without a client drops its lines.
  void SetClient(ReplyRoute route, SerialClient* client);
  // The view behind one of the logs the kind table names (nullptr: its lines are dropped).
  void SetLog(LinkLog log, LogView* view);

  // Tells the kind's client, logs the command where the kind table says, arms the 15000 ms
  // reply time-out and writes the text, without terminator.
  void SendCommand(const std::string& command);
  // Re-arms the reply time-out with another interval (the firmware upload's long wait).
  void RestartReplyTimer(int interval_ms);
  void StopReplyTimer();
  // A reply is awaited: the time-out is armed, or it came due and waits for the busy token.
  bool ReplyTimerActive() const;

  // The no-reply dialog: Key::NoReply, carriage return, line feed, Key::NoReplyAdvice.
  Message NoReplyDialogText() const;

  // The receive path: the link installs itself as the port's receive handler when constructed
  // (and removes itself when destroyed); hosts and tests may also call it directly.
  void OnReceived(std::string_view chunk);
  // The reply time-out (public so that hosts and tests can drive it like the timer does).
  void OnReplyTimeout();
  // The port failed for good (the device went away): the operation waiting for a reply ends at
  // once, its client told as for a time-out, with message in its log and a dialog.
  void OnPortError(const Message& message);

  // How long a command waits for its reply.
  static constexpr int kReplyTimeoutMs = 15000;
  // No reply of the protocol is anywhere near this long; more without a carriage return is not
  // the decoder talking.
  static constexpr std::size_t kMaxReplyLength = 256;
  // A reply that has begun when the time-out comes gets this much longer to end, once.
  static constexpr int kPartialReplyMarginMs = 2000;

  const std::string& reply_buffer() const { return reply_buffer_; }
  // What the last command got that never became a reply: the bytes a time-out gave up (no
  // carriage return came) and the start of a flood too long for a reply. Emptied by the next
  // command. It tells a silent decoder from one talking at another speed.
  const std::string& abandoned_reply() const { return abandoned_reply_; }

 private:
  struct Impl;
  SerialClient* ClientOf(ReplyRoute route) const;
  void Log(LinkLog log, const Message& line);
  // A command written to the port, marked as sent.
  void LogSent(LinkLog log, const std::string& command);
  void OnTimerExpired();
  void Expire();
  void DropLongReply();

  SerialLinkDeps deps_;
  std::uint8_t operation_kind_ = OperationKind::None;
  std::string reply_buffer_;
  std::string abandoned_reply_;
  // Shared with the time-outs waiting for the busy token, which must not outlive the link.
  std::shared_ptr<Impl> impl_;
};

}  // namespace tevarro
