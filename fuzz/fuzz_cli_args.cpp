// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines come from scripts and hands: the parser either understands one or says what
// is wrong with it, and never more than that.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Arguments are cut at NUL bytes, as the kernel hands them over.
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back() += static_cast<char>(data[i]);
  }
  std::ostringstream out;
  // A table with every kind of option: values, an alias, flags, a shared group.
  tevarro::cli::CommandSyntax syntax;
  syntax.name = "fuzz";
  syntax.synopsis = "[OPTIONS] IN";
  syntax.options = tevarro::cli::Options({{{"-o", "--output", "OUT", "out"},
                                         {"--range", "-r", "all|low", "range"},
                                         {"--yes", "", "", "yes"},
                                         {"--no-checksum", "", "", "no checksum"}},
                                        tevarro::cli::SerialOptions()});
  try {
    tevarro::cli::ArgParser parser(syntax, "tevarro-cli fuzz", args);
    if (!parser.Parse(out)) return 0;
    for (const char* name : {"--port", "--baud", "-o", "--range", "--yes"}) {
      (void)parser.Has(name);
      (void)parser.GetAll(name);
      if (auto v = parser.Get(name)) (void)tevarro::cli::ParseIntOption(name, *v, -1000, 4000000);
    }
    (void)parser.Positional(0, "IN");
  } catch (const tevarro::cli::UsageError&) {
    // The answer to a wrong command line.
  }
  return 0;
}
