// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/parallel_backend_chooser.h"

#include "shell/own_texts.h"

namespace tevarro {

ParallelBackendChooser::ParallelBackendChooser(Session& session, std::unique_ptr<PortBackends> backends)
    : session_(session), backends_(backends ? std::move(backends) : std::make_unique<PortBackends>()) {
  base_connection_ = session_.configuration.parallel_base_applied.Connect([this](std::uint16_t) { Apply(); });
  access_connection_ = session_.configuration.parallel_access_chosen.Connect([this] { Apply(); });
}

ParallelBackendChooser::~ParallelBackendChooser() {
  session_.configuration.parallel_base_applied.Disconnect(base_connection_);
  session_.configuration.parallel_access_chosen.Disconnect(access_connection_);
  session_.parallel_port.SetIo(session_.absent_port);
}

void ParallelBackendChooser::Apply() {
  error_ = {};
  LptChoice choice;
  std::unique_ptr<PortIo> io;
  std::string unreadable;
  if (!ParseLptChoice(session_.settings.AccesoParalelo, choice, unreadable)) {
    // A hand-edited value the program cannot read: the automatic choice serves.
    choice = LptChoice{};
  }
  bool took_direct = false;
  if (choice.kind != LptBackendKind::Simulated)
    io = backends_->Create(choice, session_.parallel_port.base(), error_, &took_direct);
  else
    error_ = Message(OwnText::SimulatedPortOnly);
  Message notice;
  if (took_direct && io) notice = AutomaticTookDirectNotice(session_.parallel_port.base());
  // The pages that use the port show it where their operations log; the same notice again
  // (a settings change that keeps the base) would only bury the log's lines.
  if (!notice.empty() && !(notice == notice_)) {
    session_.firmware_log.Append(notice);
    session_.jtag_log.Append(notice);
  }
  notice_ = std::move(notice);
  session_.absent_port.SetReason(error_);
  // The old backend goes only after the session holds the new one (or none).
  session_.parallel_port.SetIo(io ? *io : static_cast<PortIo&>(session_.absent_port));
  io_ = std::move(io);
}

}  // namespace tevarro
