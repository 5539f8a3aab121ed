// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bench doctor: the checks a technician would make by hand before any real work, in order,
// each with a verdict and one sentence of what it saw and what to do. A composed job: it holds
// the decoder's links as BusyOwner::Doctor for the whole run and runs each check's operation
// within it, and writes nothing to the decoder. A stop request is taken between checks; the
// host's event loop runs between them too (the serial check waits for its reply anyway), so a
// window repaints and its stop button works.
//
//   Doctor doctor(session);                   // the host's serial probe, or none
//   doctor.row_changed.Connect(...);          // each check as it starts and as it ends
//   doctor.finished.Connect(...);             // the whole result
//   doctor.Start(request, session.Context());
#include <array>
#include <memory>
#include <optional>

#include "serial/serial_device_probe.h"
#include "serial/terminal.h"
#include "session/doctor_findings.h"
#include "session/session.h"
#include "shell/observable.h"
#include "shell/operation.h"

namespace tevarro {

struct DoctorRequest {
  // The groups of checks to run (--only); a group left out is reported skipped.
  bool serial = true;
  bool parallel = true;
  bool jtag = true;
  // The serial device and the line settings to check it with.
  SerialParameters serial_parameters;
};

struct DoctorResult : Result {
  std::array<CheckRow, kDoctorCheckCount> rows{};
  // How many checks ended with a failure.
  int failures() const;
};

class Doctor {
 public:
  // probe: what the system says of the serial device; null: the host's (session.host), and
  // without one the facts are left to the port's own open.
  explicit Doctor(Session& session, SerialDeviceProbe* probe = nullptr);
  ~Doctor();
  Doctor(const Doctor&) = delete;
  Doctor& operator=(const Doctor&) = delete;

  // Starts the checks; the first runs before this returns. False, with nothing started, while
  // another operation holds the decoder's links (said through ctx) or a run is under way.
  bool Start(const DoctorRequest& request, OperationContext ctx);

  bool running() const { return running_; }
  const DoctorResult& result() const { return result_; }

  // A row started (Running) or ended.
  Signal<const CheckRow&> row_changed;
  Signal<const DoctorResult&> finished;

 private:
  class Collector;
  void RunNext();
  void Run(CheckRow& row);
  void StartMonitorQuery(CheckRow& row);
  void MonitorAnswered(CheckRow& row, const TerminalResult& result);
  void Ended(CheckRow& row, CheckRow done);
  void Finish();
  // The check row must be skipped for: left out, stopped, or an earlier check it needs failed.
  std::optional<Message> SkipReason(DoctorCheck check) const;
  CheckVerdict VerdictOf(DoctorCheck check) const;
  // The context the check's operations run in: the job's, with their messages collected.
  OperationContext Inner();

  Session& session_;
  std::unique_ptr<SerialDeviceProbe> no_probe_;
  SerialDeviceProbe& probe_;
  std::unique_ptr<Collector> collector_;
  std::unique_ptr<OneShotTimer> next_;
  std::optional<OperationContext> ctx_;
  DoctorRequest request_;
  DoctorResult result_;
  bool running_ = false;
  bool stopped_ = false;
  int monitor_connection_ = 0;
};

}  // namespace tevarro
