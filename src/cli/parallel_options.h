// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every command that uses the parallel port shares: --lpt and --trace-port, and the backend
// they name, handed to the session's port access.
//
//   AddParallelOptions(args);
//   ...
//   ParallelBackend lpt(ctx);
//   if (!lpt.Start(args, session, serial.simulator())) return kExitFailed;  // reason on stderr
//   ...the operation on session.parallel_port...
//   if (!lpt.Finish()) return kExitFailed;  // saves --sim-state of a decoder of its own
#include <memory>
#include <optional>
#include <string>

#include "cli/cli.h"
#include "platform/parallel_backends.h"
#include "session/session.h"

namespace tevarro {
class TracedPortIo;
namespace sim {
class SimulatedDecoder;
}
}  // namespace tevarro

namespace tevarro::cli {

// Declares --lpt BACKEND and --trace-port FILE (and --sim-state, when not declared yet).
void AddParallelOptions(ArgParser& args);

// The choice --lpt names (automatic without it); throws UsageError for a bad value.
LptChoice ParseLptOption(const ArgParser& args);

class ParallelBackend {
 public:
  explicit ParallelBackend(Context& ctx);
  ~ParallelBackend();
  ParallelBackend(const ParallelBackend&) = delete;
  ParallelBackend& operator=(const ParallelBackend&) = delete;

  // Builds the backend the options name for the session's ParallelBase ("direct:BASE" also sets
  // the base) and makes it the session's. "sim" uses simulator, the decoder already serving the
  // serial side, or a decoder of its own (with --sim-state) when none is given. False with the
  // reason on standard error; throws UsageError for a bad option value.
  bool Start(const ArgParser& args, Session& session, sim::SimulatedDecoder* simulator);
  // As Start, but a hardware backend that cannot be built is not reported: its reason goes into
  // unavailable and the session keeps its absent port, which gives that reason to every
  // operation (the bench doctor reports it as its finding).
  bool Start(const ArgParser& args, Session& session, sim::SimulatedDecoder* simulator, std::string& unavailable);

  // The decoder whose cable serves the port, or null for a hardware backend.
  sim::SimulatedDecoder* simulator() const { return simulator_; }
  PortIo* io() const { return io_; }

  // Saves the state of a decoder of its own when --sim-state was given; false with the reason
  // on standard error.
  bool Finish();

 private:
  bool Start(const ArgParser& args, Session& session, sim::SimulatedDecoder* simulator, std::string* unavailable);

  Context& ctx_;
  PortBackends backends_;
  std::unique_ptr<PortIo> hardware_;
  std::unique_ptr<TracedPortIo> trace_;
  std::unique_ptr<sim::SimulatedDecoder> own_simulator_;
  std::optional<std::string> sim_state_;
  sim::SimulatedDecoder* simulator_ = nullptr;
  PortIo* io_ = nullptr;
  Session* session_ = nullptr;
};

}  // namespace tevarro::cli
