// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Comprobar LPT": the decoder tests its own parallel port and answers on the serial line
// ("%PR?"). Kind 11 of the serial link; the check holds the decoder's links until the answer.
#include <optional>
#include <string>

#include "serial/serial_client.h"
#include "serial/serial_link.h"
#include "shell/log_view.h"
#include "shell/observable.h"
#include "shell/operation.h"

namespace tevarro {

struct PortCheckRequest {
  // The composed job this check runs inside of, which holds the links already.
  BusyOwner within = BusyOwner::None;
};

enum class PortVerdict { NotChecked, Good, Faulty, NoAnswer };

// Done for a good port, Failed for a faulty one, no answer or a refused start.
struct PortCheckResult : Result {
  PortVerdict verdict = PortVerdict::NotChecked;
};

class ParallelPortCheck final : public SerialClient {
 public:
  ParallelPortCheck(SerialLink& link, LogView& firmware_log);
  ~ParallelPortCheck() override;
  ParallelPortCheck(const ParallelPortCheck&) = delete;
  ParallelPortCheck& operator=(const ParallelPortCheck&) = delete;

  // Becomes the client of the port-test route.
  void ConnectToLink();
  // "Comprobar LPT"; finished reports the decoder's answer. False when it did not start (another
  // operation holds the links): said through ctx, nothing sent.
  bool Start(const PortCheckRequest& request, OperationContext& ctx);

  void OnLine(const std::string& line) override;
  void OnReplyTimeout() override {}
  // The link has logged the no-reply text in FirmwareLog; its dialog ends the check.
  bool EndAfterTimeout(const Message* dialog) override;
  bool ShowLinkError(const Message& reason) override;

  bool running() const { return running_; }
  const PortCheckResult& last_result() const { return result_; }
  Signal<const PortCheckResult&> finished;

 private:
  void End(PortVerdict verdict);

  SerialLink& link_;
  LogView& firmware_log_;
  std::optional<OperationContext> ctx_;
  bool running_ = false;
  PortCheckResult result_;
};

}  // namespace tevarro
