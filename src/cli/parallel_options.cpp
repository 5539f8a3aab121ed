// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/parallel_options.h"

namespace tevarro::cli {

// Registers the parallel-port options with a command's parser and turns the parsed --lpt text into
// an LptChoice, passing the parser's reason on in a usage error.
void AddParallelOptions(ArgParser& args) {
  args.Value("--lpt").Value("--trace-port");
  args.Value("--sim-state").Value("--fault");  // declaring them twice is harmless
}

LptChoice ParseLptOption(const ArgParser& args) {
  LptChoice choice;
  const auto text = args.Get("--lpt");
  if (!text) return choice;
  std::string error;
  if (!ParseLptChoice(*text, choice, error)) throw UsageError("--lpt: " + error);
  return choice;
}

}  // namespace tevarro::cli
