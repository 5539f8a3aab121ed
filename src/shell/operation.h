// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shape every long operation has: a typed request in, a result out, and the context it runs
// in (where its messages are shown, who answers its questions, its refresh points, the stop
// request, the clock, the busy token that holds the decoder's links).
//
//   Result Operation(const Request&, OperationContext&)
//
// Serial operations are driven by the decoder's replies: they start with their request and hand
// their result to a completion callback instead of returning it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/busy.h"
#include "shell/decisions.h"
#include "shell/host.h"
#include "shell/message.h"
#include "shell/stop.h"
#include "shell/timer.h"

namespace tevarro {

// How an operation ended. Short: it ended by itself with part of the work not done (a block
// ignored, a verify with differing rows); Cancelled: a stop request ended it at a safe point.
enum class Outcome : std::uint8_t { Done, Short, Failed, Cancelled };

// The words scripts and the workshop record use: "done", "short", "failed", "cancelled".
const char* OutcomeName(Outcome outcome);

enum class Severity : std::uint8_t { Information, Error };

struct Report {
  Severity severity = Severity::Error;
  Message text;
};

struct Result {
  Outcome outcome = Outcome::Failed;
  // Units the operation counts in (bytes, rows, blocks: each request says which), done and asked for.
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  // The first address or row not done, when the operation got that far and did not finish.
  std::optional<std::uint64_t> first_not_done;
  // What it said, in order, as it was shown.
  std::vector<Report> messages;

  bool ok() const { return outcome == Outcome::Done; }
};

struct OperationContext {
  // Shows the operation's messages as they come (the window's boxes, standard error, a composed
  // job's collector); each is also kept in the result.
  DialogHost& dialogs;
  // Answers the questions the operation asks.
  Decisions& decisions;
  // The refresh points of synchronous operations.
  RepaintHost& repaint;
  // Polled at safe points only.
  const StopRequest& stop;
  Clock& clock;
  BusyToken& busy;
};

// Shows text through the context's dialogs and keeps it in result.
void ReportError(OperationContext& ctx, Result& result, const Message& text);
void ReportInformation(OperationContext& ctx, Result& result, const Message& text);

// Asks ctx's decisions to confirm the write summary describes; true to write.
bool ConfirmWrite(OperationContext& ctx, const WriteSummary& summary);

}  // namespace tevarro
