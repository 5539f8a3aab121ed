// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parallel backend of a session: the one --lpt names, or the one AccesoParalelo names at
// ParallelBase, chosen again whenever either is chosen anew on the configuration page; the
// simulated decoder's cable for "sim"; wrapped in the port trace when one is asked for.
#include <memory>
#include <optional>
#include <string>

#include "platform/parallel_backends.h"
#include "platform/traced_port_io.h"
#include "session/session.h"
#include "shell/message.h"

namespace tevarro {

struct ParallelBackendRequest {
  // --lpt: this backend, whatever the settings say (its base too, for "direct:BASE"); unset: the
  // settings' AccesoParalelo.
  std::optional<LptChoice> fixed;
  // The simulated decoder's cable, which "sim" stands for; null: "sim" is refused.
  PortIo* simulated = nullptr;
  // --trace-port: every access is appended to this file as well.
  std::optional<std::string> trace_path;
};

class ParallelBackendChooser final {
 public:
  // Follows the session's configuration from now on (before LoadSettings, so that the loaded
  // choice is applied).
  explicit ParallelBackendChooser(Session& session, std::unique_ptr<PortBackends> backends = nullptr,
                                  ParallelBackendRequest request = {});
  ~ParallelBackendChooser();
  ParallelBackendChooser(const ParallelBackendChooser&) = delete;
  ParallelBackendChooser& operator=(const ParallelBackendChooser&) = delete;

  // Builds the backend the request or the settings name and gives it to the session's port
  // access; a choice that cannot be built leaves the session without a port, and the reason in
  // error(). When the automatic choice settles on direct register access, the firmware and JTAG
  // logs say so, in the window's language, once for each base.
  void Apply();
  const Message& error() const { return error_; }
  // The last such notice; empty while ppdev or a named backend serves the port.
  const Message& notice() const { return notice_; }
  // The backend the session's port access uses now (the trace, when there is one), or null.
  PortIo* io() const { return current_; }

 private:
  Session& session_;
  std::unique_ptr<PortBackends> backends_;
  ParallelBackendRequest request_;
  std::unique_ptr<PortIo> io_;
  std::unique_ptr<TracedPortIo> trace_;
  PortIo* current_ = nullptr;
  Message error_;
  Message notice_;
  int base_connection_ = 0;
  int access_connection_ = 0;
};

}  // namespace tevarro
