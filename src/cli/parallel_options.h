// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every command that uses the parallel port shares: --lpt and --trace-port (and the
// simulated decoder's --sim-state and --fault, for --lpt sim). The backend they name is built by
// the program assembly, through CliSession::StartParallel or StartSerialAndParallel.
//
//   // args: parsed from a table with ParallelOptions() and SimulatorOptions() (command_syntax.h)
//   CliSession cli(ctx);
//   cli.StartOffline();
//   if (!cli.StartParallel(args)) return kExitFailed;  // reason on stderr
//   ...the operation on cli.session().parallel_port...
//   if (!cli.Finish()) return kExitFailed;               // saves --sim-state
#include "cli/cli.h"
#include "platform/parallel_backends.h"

namespace tevarro::cli {

// The choice --lpt names (automatic without it); throws UsageError for a bad value.
LptChoice ParseLptOption(const ArgParser& args);

}  // namespace tevarro::cli
