// SPDX-License-Identifier: GPL-3.0-or-later
#include "assembly/parallel_backend_chooser.h"

#include "shell/own_texts.h"

namespace tevarro {

ParallelBackendChooser::ParallelBackendChooser(Session& session, std::unique_ptr<PortBackends> backends,
                                               ParallelBackendRequest request)
    : session_(session),
      backends_(backends ? std::move(backends) : std::make_unique<PortBackends>()),
      request_(std::move(request)) {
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
  std::string unreadable;
  if (request_.fixed) {
    choice = *request_.fixed;
    // "direct:278" addresses that port whatever "Paralelo" says.
    if (choice.base) session_.parallel_port.SetBase(*choice.base);
  } else if (!ParseLptChoice(session_.settings.AccesoParalelo, choice, unreadable)) {
    // A hand-edited value the program cannot read: the automatic choice serves.
    choice = LptChoice{};
  }
  std::unique_ptr<PortIo> io;
  PortIo* chosen = nullptr;
  bool took_direct = false;
  if (choice.kind != LptBackendKind::Simulated) {
    io = backends_->Create(choice, session_.parallel_port.base(), error_, &took_direct);
    chosen = io.get();
  } else if (request_.simulated != nullptr) {
    chosen = request_.simulated;
  } else {
    error_ = Message(OwnText::SimulatedPortOnly);
  }
  std::unique_ptr<TracedPortIo> trace;
  if (chosen != nullptr && request_.trace_path) {
    // Reopened for appending with each backend, so the file holds the whole run in order.
    trace = TracedPortIo::Open(*chosen, *request_.trace_path, error_);
    chosen = trace.get();
  }
  Message notice;
  if (took_direct && chosen != nullptr) notice = AutomaticTookDirectNotice(session_.parallel_port.base());
  // The pages that use the port show it where their operations log; the same notice again
  // (a settings change that keeps the base) would only bury the log's lines.
  if (!notice.empty() && !(notice == notice_)) {
    session_.firmware_log.Append(notice);
    session_.jtag_log.Append(notice);
  }
  notice_ = std::move(notice);
  session_.absent_port.SetReason(error_);
  // The old backend goes only after the session holds the new one (or none).
  session_.parallel_port.SetIo(chosen != nullptr ? *chosen : static_cast<PortIo&>(session_.absent_port));
  current_ = chosen;
  trace_ = std::move(trace);
  io_ = std::move(io);
}

}  // namespace tevarro
