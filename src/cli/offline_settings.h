#pragma once
// Settings and language from the data directory, for the commands that never open a serial
// port; messages go to standard error.
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "serial/closed_serial_port.h"
#include "shell/configuration.h"
#include "shell/message_catalogue.h"
#include "shell/settings.h"

namespace tevarro::cli {

struct OfflineSettings {
  explicit OfflineSettings(Context& ctx)
      : dialogs(ctx.err), configuration(settings, catalogue, ctx.data_dir, port, dialogs) {
    configuration.LoadSettings(false);
  }
  Settings settings;
  MessageCatalogue catalogue;
  ClosedSerialPort port;
  CliDialogs dialogs;
  Configuration configuration;
};

}  // namespace tevarro::cli
