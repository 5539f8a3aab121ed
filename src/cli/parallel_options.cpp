// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/parallel_options.h"

#include <ostream>

#include "platform/traced_port_io.h"
#include "shell/own_texts.h"
#include "sim/simulated_decoder.h"

namespace tevarro::cli {

void AddParallelOptions(ArgParser& args) {
  args.Value("--lpt").Value("--trace-port");
  args.Value("--sim-state");  // declaring it twice is harmless
}

LptChoice ParseLptOption(const ArgParser& args) {
  LptChoice choice;
  const auto text = args.Get("--lpt");
  if (!text) return choice;
  std::string error;
  if (!ParseLptChoice(*text, choice, error)) throw UsageError("--lpt: " + error);
  return choice;
}

ParallelBackend::ParallelBackend(Context& ctx) : ctx_(ctx) {}

ParallelBackend::~ParallelBackend() {
  // The session must not keep a backend that goes away with this object.
  if (session_ != nullptr && io_ != nullptr) session_->parallel_port.SetIo(session_->absent_port);
}

bool ParallelBackend::Start(const ArgParser& args, Session& session, sim::SimulatedDecoder* simulator) {
  const LptChoice choice = ParseLptOption(args);
  if (choice.base) session.parallel_port.SetBase(*choice.base);
  const std::uint16_t base = session.parallel_port.base();

  PortIo* io = nullptr;
  if (choice.kind == LptBackendKind::Simulated) {
    simulator_ = simulator;
    if (simulator_ == nullptr) {
      own_simulator_ = std::make_unique<sim::SimulatedDecoder>();
      sim_state_ = args.Get("--sim-state");
      Message error;
      if (sim_state_ && !own_simulator_->LoadState(*sim_state_, error)) {
        ctx_.err << Render(Message(OwnText::SimStateNotLoaded, {error}), session.catalogue) << '\n';
        return false;
      }
      simulator_ = own_simulator_.get();
    }
    io = &simulator_->parallel_port();
  } else {
    Message error;
    bool took_direct = false;
    hardware_ = backends_.Create(choice, base, error, &took_direct);
    if (!hardware_) {
      ctx_.err << Render(error, session.catalogue) << '\n';
      return false;
    }
    if (took_direct) ctx_.err << Render(AutomaticTookDirectNotice(base), session.catalogue) << '\n';
    io = hardware_.get();
  }

  if (const auto trace = args.Get("--trace-port")) {
    Message error;
    trace_ = TracedPortIo::Open(*io, *trace, error);
    if (!trace_) {
      ctx_.err << Render(error, session.catalogue) << '\n';
      return false;
    }
    io = trace_.get();
  }
  io_ = io;
  session_ = &session;
  session.parallel_port.SetIo(*io_);
  return true;
}

bool ParallelBackend::Finish() {
  if (!own_simulator_ || !sim_state_) return true;
  Message error;
  if (own_simulator_->SaveState(*sim_state_, error)) return true;
  ctx_.err << Render(Message(OwnText::SimStateNotSaved, {error}), session_->catalogue) << '\n';
  return false;
}

}  // namespace tevarro::cli
