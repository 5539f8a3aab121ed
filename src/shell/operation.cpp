// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/operation.h"

namespace tevarro {

// Supplies what operations share when they talk to the user: a name for each outcome, messages
// that go to both the result and the dialogs, and the question before a write.
const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Done: return "done";
    case Outcome::Short: return "short";
    case Outcome::Cancelled: return "cancelled";
    case Outcome::Failed: break;
  }
  return "failed";
}

void ReportError(OperationContext& ctx, Result& result, const Message& text) {
  // Recorded first, so the result already holds the text while the host shows it.
  result.messages.push_back({Severity::Error, text});
  ctx.dialogs.ShowError(text);
}

void ReportInformation(OperationContext& ctx, Result& result, const Message& text) {
  result.messages.push_back({Severity::Information, text});
  ctx.dialogs.ShowInformation(text);
}

bool ConfirmWrite(OperationContext& ctx, const WriteSummary& summary) {
  return ctx.decisions.ConfirmWrite(WriteConfirmation{summary, WriteConfirmationText(summary)});
}

}  // namespace tevarro
