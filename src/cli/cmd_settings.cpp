#include <ostream>

#include "cli/cli.h"

namespace tevarro::cli {

int RunSettingsCommand(Context& ctx, std::vector<std::string> args) {
  std::vector<Command> sub = {
      {"show", "print the settings as they would be saved, and the lists built",
       [](Context& c, std::vector<std::string>) {
         c.err << "settings show: not built yet\n";
         return kExitFailed;
       }},
  };
  return DispatchSubcommand(ctx, "tevarro-cli settings", sub, std::move(args));
}

}  // namespace tevarro::cli
