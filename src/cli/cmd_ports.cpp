// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli ports: the serial devices and parallel ports of this machine, and whether this user
// may open them.
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_session.h"
#include "platform/port_listing.h"
#include "shell/hex_text.h"
#include "shell/safe_file.h"

namespace tevarro::cli {

namespace {

// A field of a tab-separated line: never empty, never a tab or line break of its own.
std::string Field(const std::string& text) { return text.empty() ? "-" : PrintablePath(text); }

std::string Access(const DeviceAccess& access) { return access.allowed ? "yes" : "no " + Field(access.needed); }

int ListPorts(Context& ctx, const ArgParser& args) {
  if (!args.Positionals().empty()) throw UsageError("unexpected argument '" + PrintablePath(args.Positionals()[0]) + "'");
  // The settings' parallel base, for direct access where no ppdev device names one.
  CliSession cli(ctx);
  cli.StartOffline();
  for (const SerialDeviceRow& row : ListSerialDevices()) {
    ctx.out << "serial\t" << Field(row.path) << '\t' << Field(row.by_id) << '\t' << Field(row.description) << '\t'
            << Access(row.access) << '\n';
  }
  for (const ParallelPortRow& row : ListParallelPorts("/proc", "/dev", cli.session().settings.ParallelBase)) {
    ctx.out << "parallel\t" << Field(row.device) << '\t' << (row.base ? IntToHex(*row.base, 4) : "-") << '\t'
            << row.backend << '\t' << Access(row.access) << '\n';
  }
  return kExitOk;
}

}  // namespace

CommandSyntax PortsSyntax() {
  return {"ports",
          "list the serial devices and parallel ports, and whether they can be opened",
          "",
          "Lists the serial devices, one line each:\n"
          "  serial<TAB>PATH<TAB>BY_ID<TAB>DESCRIPTION<TAB>ACCESS\n"
          "then the parallel ports, each way to reach them (ppdev, direct register access) on a line of its own:\n"
          "  parallel<TAB>DEVICE<TAB>BASE<TAB>BACKEND<TAB>ACCESS\n"
          "BY_ID is the device's /dev/serial/by-id name, which stays the same whatever order adapters are "
          "plugged in, or -; BASE is four hex digits or -; BACKEND is what --lpt takes; ACCESS is yes, or no "
          "followed by the group or capability this user lacks ('sudo usermod -aG GROUP $USER', then log in "
          "again). A missing field is -. Pseudo-terminals are never listed: give them to --port by path.",
          {},
          ListPorts};
}

}  // namespace tevarro::cli
