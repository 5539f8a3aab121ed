// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel/port_check.h"

#include "shell/hex.h"

namespace tevarro {

ParallelPortCheck::ParallelPortCheck(SerialLink& link, LogView& firmware_log, DialogHost& dialogs,
                                     WorkTabs& work_tabs)
    : link_(link), firmware_log_(firmware_log), dialogs_(dialogs), work_tabs_(work_tabs) {}

ParallelPortCheck::~ParallelPortCheck() { link_.SetClient(ReplyRoute::ParallelPortTest, nullptr); }

void ParallelPortCheck::ConnectToLink() { link_.SetClient(ReplyRoute::ParallelPortTest, this); }

void ParallelPortCheck::Start() {
  if (running_) return;
  work_tabs_.DisableWorkTabs();
  link_.SetOperationKind(OperationKind::ParallelPortTest);
  running_ = true;
  outcome_ = PortCheckOutcome::None;
  link_.SendCommand(AppendCommandChecksum("%PR?"));
}

void ParallelPortCheck::OnLine(const std::string& line) {
  firmware_log_.Append(line);
  // A late answer after the time-out is logged only.
  if (!running_) return;
  running_ = false;
  const bool good = line.size() > 1 && line[1] == '.';
  if (good)
    dialogs_.ShowInformation(kPortGood);
  else
    dialogs_.ShowError(kPortFaulty);
  outcome_ = good ? PortCheckOutcome::Good : PortCheckOutcome::Faulty;
  work_tabs_.EnableWorkTabs();
  finished.Emit(outcome_);
}

void ParallelPortCheck::OnReplyTimeout() {
  if (!running_) return;
  running_ = false;
  outcome_ = PortCheckOutcome::TimedOut;
  finished.Emit(outcome_);
}

}  // namespace tevarro
