// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed program's parallel backend: chosen from AccesoParalelo at ParallelBase when the
// settings are loaded, and again whenever either is chosen anew on the configuration page.
#include <memory>
#include <string>

#include "platform/parallel_backends.h"
#include "session/session.h"

namespace tevarro {

class ParallelBackendChooser final {
 public:
  // Listens to the session's configuration from now on (before LoadSettings, so that the
  // loaded choice is applied).
  explicit ParallelBackendChooser(Session& session, std::unique_ptr<PortBackends> backends = nullptr);
  ~ParallelBackendChooser();
  ParallelBackendChooser(const ParallelBackendChooser&) = delete;
  ParallelBackendChooser& operator=(const ParallelBackendChooser&) = delete;

  // Builds the backend the settings name and gives it to the session's port access; a choice
  // that cannot be built leaves the session without a port, and the reason in error(). When the
  // automatic choice settles on direct register access, the firmware and JTAG logs say so, in
  // the window's language, once for each base.
  void Apply();
  const Message& error() const { return error_; }
  // The last such notice; empty while ppdev or a named backend serves the port.
  const Message& notice() const { return notice_; }

 private:
  Session& session_;
  std::unique_ptr<PortBackends> backends_;
  std::unique_ptr<PortIo> io_;
  Message error_;
  Message notice_;
  int base_connection_ = 0;
  int access_connection_ = 0;
};

}  // namespace tevarro
