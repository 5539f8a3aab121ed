// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/parallel_backend_chooser.h"

#include "shell/own_texts.h"

namespace tevarro {

ParallelBackendChooser::ParallelBackendChooser(Session& session, std::unique_ptr<PortBackends> backends)
    : session_(session), backends_(backends ? std::move(backends) : std::make_unique<PortBackends>()) {
  session_.configuration.AddListener(this);
}

ParallelBackendChooser::~ParallelBackendChooser() {
  session_.configuration.RemoveListener(this);
  session_.parallel_port.SetIo(session_.absent_port);
}

void ParallelBackendChooser::ParallelBaseChanged(std::uint16_t) { Apply(); }

void ParallelBackendChooser::Apply() {
  error_.clear();
  LptChoice choice;
  std::unique_ptr<PortIo> io;
  if (!ParseLptChoice(session_.settings.AccesoParalelo, choice, error_)) {
    // A hand-edited value the program cannot read: the automatic choice serves.
    choice = LptChoice{};
    error_.clear();
  }
  bool took_direct = false;
  if (choice.kind != LptBackendKind::Simulated)
    io = backends_->Create(choice, session_.parallel_port.base(), error_, &took_direct);
  else
    error_ = OwnMessage(OwnText::SimulatedPortOnly);
  std::string notice;
  if (took_direct && io) {
    notice = AutomaticTookDirectNotice(session_.catalogue.Own(OwnText::AutomaticTookDirect),
                                       session_.parallel_port.base());
  }
  // The pages that use the port show it where their operations log; the same notice again
  // (a settings change that keeps the base) would only bury the log's lines.
  if (!notice.empty() && notice != notice_) {
    session_.firmware_log.Append(notice, LogLineKind::Note);
    session_.jtag_log.Append(notice, LogLineKind::Note);
  }
  notice_ = std::move(notice);
  session_.absent_port.SetReason(error_);
  // The old backend goes only after the session holds the new one (or none).
  session_.parallel_port.SetIo(io ? *io : static_cast<PortIo&>(session_.absent_port));
  io_ = std::move(io);
}

}  // namespace tevarro
