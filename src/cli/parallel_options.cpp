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
  return Start(args, session, simulator, nullptr);
}

bool ParallelBackend::Start(const ArgParser& args, Session& session, sim::SimulatedDecoder* simulator,
                            std::string& unavailable) {
  return Start(args, session, simulator, &unavailable);
}

bool ParallelBackend::Start(const ArgParser& args, Session& session, sim::SimulatedDecoder* simulator,
                            std::string* unavailable) {
  const LptChoice choice = ParseLptOption(args);
  if (choice.base) session.parallel_port.SetBase(*choice.base);
  const std::uint16_t base = session.parallel_port.base();

  PortIo* io = nullptr;
  if (choice.kind == LptBackendKind::Simulated) {
    simulator_ = simulator;
    if (simulator_ == nullptr) {
      own_simulator_ = std::make_unique<sim::SimulatedDecoder>();
      sim_state_ = args.Get("--sim-state");
      std::string error;
      if (sim_state_ && !own_simulator_->LoadState(*sim_state_, error)) {
        ctx_.err << "Cannot load the simulated decoder's state: " << error << '\n';
        return false;
      }
      simulator_ = own_simulator_.get();
    }
    io = &simulator_->parallel_port();
  } else {
    std::string error;
    bool took_direct = false;
    hardware_ = backends_.Create(choice, base, error, &took_direct);
    if (!hardware_) {
      if (unavailable == nullptr) {
        ctx_.err << error << '\n';
      } else {
        *unavailable = error;
        session.absent_port.SetReason(error);
        session.parallel_port.SetIo(session.absent_port);
      }
      return false;
    }
    if (took_direct) {
      ctx_.err << AutomaticTookDirectNotice(OwnTextFor(OwnText::AutomaticTookDirect, "en"), base) << '\n';
    }
    io = hardware_.get();
  }

  if (const auto trace = args.Get("--trace-port")) {
    std::string error;
    trace_ = TracedPortIo::Open(*io, *trace, error);
    if (!trace_) {
      ctx_.err << error << '\n';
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
  std::string error;
  if (own_simulator_->SaveState(*sim_state_, error)) return true;
  ctx_.err << "Cannot save the simulated decoder's state: " << error << '\n';
  return false;
}

}  // namespace tevarro::cli
