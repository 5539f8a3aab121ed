// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel/port_check.h"

#include "shell/hex.h"

namespace tevarro {

// Runs one port test at a time over the serial link. Start takes the busy token and sends the
// query; OnLine then ends the check with the reply, or EndAfterTimeout without one, both through
// End, which releases the token and emits the result.
ParallelPortCheck::ParallelPortCheck(SerialLink& link, LogView& firmware_log)
    : link_(link), firmware_log_(firmware_log) {}

ParallelPortCheck::~ParallelPortCheck() {
  link_.SetClient(ReplyRoute::ParallelPortTest, nullptr);
  if (running_ && ctx_) ctx_->busy.Release(BusyOwner::PortCheck);
}

void ParallelPortCheck::ConnectToLink() { link_.SetClient(ReplyRoute::ParallelPortTest, this); }

bool ParallelPortCheck::Start(const PortCheckRequest& request, OperationContext& ctx) {
  PortCheckResult result;
  result.total = 1;
  result.first_not_done = 0;
  if (running_ || !ctx.busy.TryTake(BusyOwner::PortCheck, request.within)) {
    ReportError(ctx, result, BusyRefusal(ctx.busy.holder()));
    // A refusal during a running check must not overwrite that check's result.
    if (!running_) result_ = result;
    return false;
  }
  ctx_.emplace(ctx);
  result_ = result;
  running_ = true;
  link_.SetOperationKind(OperationKind::ParallelPortTest);
  link_.SendCommand(AppendCommandChecksum("%PR?"));
  return true;
}

void ParallelPortCheck::OnLine(const std::string& line) {
  firmware_log_.Append(line);
  // A late answer after the time-out is logged only.
  if (!running_) return;
  // Only the second character counts: "A." is good, while "A" or an empty line is faulty.
  const bool good = line.size() > 1 && line[1] == '.';
  End(good ? PortVerdict::Good : PortVerdict::Faulty);
}

bool ParallelPortCheck::EndAfterTimeout(const Message* dialog) {
  if (!running_) return false;
  if (dialog != nullptr) ReportError(*ctx_, result_, *dialog);
  End(PortVerdict::NoAnswer);
  return true;
}

// Reports without ending the check: the token stays held until End runs.
bool ParallelPortCheck::ShowLinkError(const Message& reason) {
  if (!running_) return false;
  ReportError(*ctx_, result_, reason);
  return true;
}

void ParallelPortCheck::End(PortVerdict verdict) {
  running_ = false;
  result_.verdict = verdict;
  result_.outcome = verdict == PortVerdict::Good ? Outcome::Done : Outcome::Failed;
  // A faulty port still counts as answered, 1 of 1 done; NoAnswer keeps first_not_done at 0.
  if (verdict != PortVerdict::NoAnswer) {
    result_.done = 1;
    result_.first_not_done.reset();
  }
  OperationContext& ctx = *ctx_;
  ctx.busy.Release(BusyOwner::PortCheck);
  if (verdict == PortVerdict::Good) ReportInformation(ctx, result_, OwnText::ParallelPortGood);
  if (verdict == PortVerdict::Faulty) ReportError(ctx, result_, OwnText::ParallelPortFaulty);
  // Copied because a listener may call Start again, which replaces result_ during the emit.
  const PortCheckResult result = result_;
  finished.Emit(result);
}

}  // namespace tevarro
