// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli simulate: the simulated decoder's service monitor on a pseudo-terminal, for the
// windowed program or another tool to talk to.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "assembly/simulator_run.h"
#include "cli/cli.h"
#include "cli/cli_session.h"
#include "shell/display_text.h"
#include "sim/fault_switches.h"

namespace tevarro::cli {

namespace {

// Points link at target through a new link renamed over it, so an older link is replaced in
// one step. Refuses to replace anything that is not a symbolic link.
bool MakeLink(const std::string& link, const std::string& target, Message& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto status = fs::symlink_status(link, ec);
  if (fs::exists(status) && !fs::is_symlink(status)) {
    error = Message(OwnText::SimLinkNotALink, {EscapeControlCharacters(link)});
    return false;
  }
  const std::string fresh = link + ".new";
  fs::remove(fresh, ec);
  fs::create_symlink(target, fresh, ec);
  if (!ec) fs::rename(fresh, link, ec);
  if (ec) {
    fs::remove(fresh, ec);
    error = Message(OwnText::SimLinkFailed, {EscapeControlCharacters(link), ec.message()});
    return false;
  }
  return true;
}

void RemoveLinkIfOurs(const std::string& link, const std::string& target) {
  std::error_code ec;
  if (std::filesystem::is_symlink(link, ec) && std::filesystem::read_symlink(link, ec) == target)
    std::filesystem::remove(link, ec);
}

int RunSimulate(Context& ctx, const ArgParser& args) {
  if (!args.Positionals().empty()) throw UsageError("unexpected argument '" + args.Positionals()[0] + "'");
  const auto state = args.Get("--sim-state");
  const auto link = args.Get("--link");
  const std::vector<std::string> faults = args.GetAll("--fault");
  for (const auto& fault_text : faults) {
    sim::SimulatorFaults ignored;
    std::string why;
    if (!sim::ApplyFaultSwitch(fault_text, ignored, why)) throw UsageError("--fault: " + why);
  }
  // Taken without effect, such a switch would let a rehearsal pass that should have failed.
  if (const auto beyond = SwitchesBeyondTheServiceMonitor(faults); !beyond.empty()) {
    throw UsageError("--fault " + beyond.front() +
                     " acts on the simulated parallel port, which this command does not serve (it runs the "
                     "serial side only); rehearse it with tevarro --simulate, or a tevarro-cli command with "
                     "--lpt sim");
  }

  // The signals are taken by sigwait below, never by a handler: blocked before the serving
  // thread starts, so that it inherits the mask and the main thread alone receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  // The settings' language, for the messages said while it serves.
  CliSession cli(ctx);
  cli.StartOffline();
  SimulatorRun run;
  Message failure;
  std::string path;
  if (run.Start(state, faults, failure)) path = run.ServeSerial(failure);
  if (path.empty()) {
    cli.dialogs().ShowError(failure);
    return kExitFailed;
  }
  const MessageCatalogue& catalogue = cli.session().catalogue;
  auto say = [&ctx, &catalogue](const Message& m) { ctx.err << Render(m, catalogue) << '\n'; };
  Message error;
  if (link && !MakeLink(*link, path, error)) {
    say(error);
    return kExitFailed;
  }
  ctx.out << path << std::endl;
  if (ctx.err_is_terminal && !ctx.quiet) say(Message(OwnText::SimServing, {path}));

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);

  if (link) RemoveLinkIfOurs(*link, path);
  if (!run.Finish(failure)) {
    cli.dialogs().ShowError(failure);
    return kExitFailed;
  }
  return kExitOk;
}

// Every switch with its effect, wrapped to the help's width.
std::string FaultKinds() {
  std::string kinds;
  for (const sim::FaultSwitch& s : sim::FaultSwitches()) {
    const std::string kind = std::string(s.name) + (s.number.empty() ? "" : ":" + std::string(s.number));
    std::string effect = Wrap(std::string(s.effect), 80, 4, 4);
    kinds += "  " + kind + '\n' + effect;
  }
  return kinds;
}

}  // namespace

CommandSyntax SimulateSyntax() {
  return {"simulate",
          "run the simulated decoder on a pseudo-terminal",
          "[--sim-state DIR] [--link PATH] [--fault KIND[:N]]...",
          "Runs the simulated decoder's serial service monitor on a new pseudo-terminal and prints its device path "
          "on the first line. Serves until interrupted (Ctrl+C, SIGTERM).\n\n"
          "KIND, for --fault:\n" +
              FaultKinds() +
              "\nThis command serves the serial side only, so it takes the service monitor's switches; the boot "
              "loader's and the JTAG target's act where a program drives the simulated parallel port itself "
              "(tevarro --simulate, or a tevarro-cli command with --lpt sim).",
          {{"--sim-state", "", "DIR", "load the decoder's memories from DIR and save them there at the end"},
           {"--link", "", "PATH", "make PATH a symbolic link to the device (replacing an older link)"},
           {"--fault", "", "KIND[:N]", "make the decoder misbehave, to rehearse a failure (repeatable)"}},
          RunSimulate};
}

}  // namespace tevarro::cli
