// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/doctor.h"

#include "jtag/jtag_checks.h"
#include "jtag/jtag_signals.h"
#include "parallel/data_read_back.h"
#include "serial/serial_port_check.h"

namespace tevarro {

namespace {

// The read of row 0: the service monitor's most harmless question. The reply is taken apart
// here and goes nowhere else, so the EEPROM page's image stays as it was.
constexpr const char* kRowRead = "%EE?00010";

// What each check needs to have gone well before it.
struct Prerequisites {
  DoctorCheck check;
  std::array<std::optional<DoctorCheck>, 2> needs;
};
constexpr Prerequisites kPrerequisites[] = {
    {DoctorCheck::SerialPort, {}},
    {DoctorCheck::SerialMonitor, {DoctorCheck::SerialPort, std::nullopt}},
    {DoctorCheck::ParallelPort, {}},
    {DoctorCheck::JtagIdcode, {DoctorCheck::ParallelPort, std::nullopt}},
    // A second device on the chain does not keep the debug link from working: both checks need
    // only a processor that answers.
    {DoctorCheck::JtagChain, {DoctorCheck::ParallelPort, DoctorCheck::JtagIdcode}},
    {DoctorCheck::JtagLink, {DoctorCheck::ParallelPort, DoctorCheck::JtagIdcode}},
};

bool Serial(DoctorCheck c) { return c == DoctorCheck::SerialPort || c == DoctorCheck::SerialMonitor; }
bool Jtag(DoctorCheck c) { return c == DoctorCheck::JtagIdcode || c == DoctorCheck::JtagChain || c == DoctorCheck::JtagLink; }

}  // namespace

// The checks' operations report into this instead of the host's boxes: their failures are the
// checks' findings, which the doctor words itself.
class Doctor::Collector final : public DialogHost {
 public:
  using DialogHost::ShowError;
  using DialogHost::ShowInformation;
  void ShowError(const Message&) override {}
  void ShowInformation(const Message&) override {}
  void Beep() override {}
  std::optional<FileChoice> ChooseOpenFile(const std::string&, const std::string&, int) override { return {}; }
  std::optional<FileChoice> ChooseSaveFile(const std::string&, const std::string&, const std::string&, int) override {
    return {};
  }
  std::string ClipboardText() override { return {}; }
  void SetClipboardText(const std::string&) override {}
};

namespace {

// A host with no way to ask the system: the device is taken to be there and ours, and the open
// that follows says otherwise when it is not (it names no holder, no group membership).
class OpenDecides final : public SerialDeviceProbe {
 public:
  SerialDeviceFacts Inspect(const std::string&) override {
    SerialDeviceFacts f;
    f.exists = true;
    f.character_device = true;
    f.may_open = true;
    return f;
  }
};

SerialDeviceProbe& ProbeOf(Session& session, SerialDeviceProbe* given, std::unique_ptr<SerialDeviceProbe>& fallback) {
  if (given != nullptr) return *given;
  if (session.host.serial_probe != nullptr) return *session.host.serial_probe;
  fallback = std::make_unique<OpenDecides>();
  return *fallback;
}

}  // namespace

int DoctorResult::failures() const {
  int n = 0;
  for (const CheckRow& row : rows) n += row.verdict == CheckVerdict::Fail ? 1 : 0;
  return n;
}

Doctor::Doctor(Session& session, SerialDeviceProbe* probe)
    : session_(session), probe_(ProbeOf(session, probe, no_probe_)), collector_(std::make_unique<Collector>()) {
  next_ = session_.host.timers->CreateTimer();
  next_->SetHandler([this] { RunNext(); });
}

Doctor::~Doctor() {
  next_->Stop();
  if (monitor_connection_ != 0) session_.terminal.finished.Disconnect(monitor_connection_);
  if (running_) session_.busy.Release(BusyOwner::Doctor);
}

bool Doctor::Start(const DoctorRequest& request, OperationContext ctx) {
  if (running_) return false;
  DoctorResult result;
  result.total = kDoctorCheckCount;
  if (!ctx.busy.TryTake(BusyOwner::Doctor)) {
    ReportError(ctx, result, BusyRefusal(ctx.busy.holder()));
    result_ = result;
    return false;
  }
  for (std::size_t i = 0; i < kDoctorCheckCount; ++i) result.rows[i].check = kDoctorChecks[i];
  result_ = result;
  request_ = request;
  ctx_.emplace(ctx);
  running_ = true;
  stopped_ = false;
  RunNext();
  return true;
}

CheckVerdict Doctor::VerdictOf(DoctorCheck check) const {
  return result_.rows[static_cast<std::size_t>(check)].verdict;
}

std::optional<Message> Doctor::SkipReason(DoctorCheck check) const {
  const bool asked = Serial(check) ? request_.serial : Jtag(check) ? request_.jtag : request_.parallel;
  if (!asked) return Message(OwnText::DoctorLeftOut);
  if (stopped_) return Message(OwnText::DoctorStopped);
  for (const Prerequisites& p : kPrerequisites) {
    if (p.check != check) continue;
    for (const auto& need : p.needs) {
      if (need && VerdictOf(*need) == CheckVerdict::Fail)
        return Message(OwnText::DoctorAfterFailure, {std::string(CheckName(*need))});
    }
  }
  return std::nullopt;
}

OperationContext Doctor::Inner() {
  return OperationContext{*collector_, ctx_->decisions, ctx_->repaint, ctx_->stop, ctx_->clock, ctx_->busy};
}

void Doctor::RunNext() {
  if (!running_) return;
  for (CheckRow& row : result_.rows) {
    if (row.verdict != CheckVerdict::Pending) continue;
    if (ctx_->stop.Requested()) stopped_ = true;
    if (auto why = SkipReason(row.check)) {
      row.verdict = CheckVerdict::Skipped;
      row.text = std::move(*why);
      row_changed.Emit(row);
      continue;
    }
    row.verdict = CheckVerdict::Running;
    row_changed.Emit(row);
    ctx_->repaint.ShowProgressNow();
    Run(row);
    return;
  }
  Finish();
}

void Doctor::Ended(CheckRow& row, CheckRow done) {
  row.verdict = done.verdict;
  row.text = std::move(done.text);
  ++result_.done;
  row_changed.Emit(row);
  // The next check from the event loop: what the host has to do meanwhile (a repaint, a click
  // on the stop button) gets its turn.
  next_->Start(0);
}

void Doctor::Run(CheckRow& row) {
  OperationContext inner = Inner();
  const Settings& s = session_.settings;
  switch (row.check) {
    case DoctorCheck::SerialPort: {
      SerialPortCheckRequest rq;
      rq.parameters = request_.serial_parameters;
      const SerialPortCheckResult r = CheckSerialPort(rq, probe_, session_.host.serial_port, inner);
      Ended(row, SerialPortFindings(r, request_.serial_parameters));
      return;
    }
    case DoctorCheck::SerialMonitor: StartMonitorQuery(row); return;
    case DoctorCheck::ParallelPort: {
      DataReadBackRequest rq;
      rq.keep_low = jtag::kTck | jtag::kDcuReset;
      rq.within = BusyOwner::Doctor;
      PortAccess& port = session_.parallel_port;
      const DataReadBackResult r = ReadBackDataRegister(port, rq, inner);
      Ended(row, ParallelFindings(r, port.base(), port.io().Description()));
      return;
    }
    case DoctorCheck::JtagIdcode: {
      JtagChecks checks(session_.jtag, session_.jtag_log);
      IdcodeSampleRequest rq;
      rq.within = BusyOwner::Doctor;
      Ended(row, IdcodeFindings(checks.SampleIdcodes(rq, inner), s.DuracionTCK));
      return;
    }
    case DoctorCheck::JtagChain: {
      JtagChecks checks(session_.jtag, session_.jtag_log);
      ChainCountRequest rq;
      rq.within = BusyOwner::Doctor;
      Ended(row, ChainFindings(checks.CountChainDevices(rq, inner), rq.max_devices));
      return;
    }
    case DoctorCheck::JtagLink: {
      JtagChecks checks(session_.jtag, session_.jtag_log);
      LinkProbeRequest rq;
      rq.within = BusyOwner::Doctor;
      Ended(row, LinkFindings(checks.ProbeDebugLink(rq, inner), s.WStartBits, s.DuracionTCK));
      return;
    }
  }
}

void Doctor::StartMonitorQuery(CheckRow& row) {
  // Through the terminal, as a technician would type it: the command and its answer land in the
  // terminal log, where they can be looked at afterwards. The checksum goes on whatever the
  // terminal's own setting: without it the monitor could not take the command at all.
  Terminal& terminal = session_.terminal;
  monitor_connection_ = terminal.finished.Connect([this, &row](const TerminalResult& r) {
    session_.terminal.finished.Disconnect(monitor_connection_);
    monitor_connection_ = 0;
    MonitorAnswered(row, r);
  });
  OperationContext inner = Inner();
  if (terminal.Start(TerminalCommand{kRowRead, true, BusyOwner::Doctor}, inner)) return;
  terminal.finished.Disconnect(monitor_connection_);
  monitor_connection_ = 0;
  MonitorAnswer answer;
  answer.command = kRowRead;
  const TerminalResult& refused = terminal.last_result();
  // Refused by the links' holder, or a stop asked for just now.
  answer.not_sent = refused.messages.empty() ? Message(OwnText::DoctorSummaryStopped) : refused.messages.front().text;
  Ended(row, MonitorFindings(answer, request_.serial_parameters));
}

void Doctor::MonitorAnswered(CheckRow& row, const TerminalResult& r) {
  MonitorAnswer answer;
  answer.command = r.sent;
  answer.reply = r.reply;
  answer.partial = r.abandoned;
  answer.timeout_s = SerialLink::kReplyTimeoutMs / 1000;
  // The terminal says nothing of a missing reply; what it did say is why the command never went
  // out (the write failed, the port went away).
  if (!r.reply && !r.messages.empty()) answer.not_sent = r.messages.front().text;
  Ended(row, MonitorFindings(answer, request_.serial_parameters));
}

void Doctor::Finish() {
  running_ = false;
  next_->Stop();
  result_.outcome = stopped_ ? Outcome::Cancelled : result_.failures() > 0 ? Outcome::Failed : Outcome::Done;
  ctx_->busy.Release(BusyOwner::Doctor);
  const DoctorResult result = result_;
  finished.Emit(result);
}

}  // namespace tevarro
