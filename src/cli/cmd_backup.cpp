// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli backup and restore: the decoder's whole memories into a backup set, and a decoder
// brought back to one, writing only what differs.
#include <algorithm>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_session.h"
#include "cli/command_syntax.h"
#include "cli/parallel_options.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"
#include "jtag/jtag_display.h"
#include "session/session.h"
#include "workshop/backup_job.h"
#include "workshop/restore_job.h"

namespace tevarro::cli {

namespace {

// Runs the two whole-memory commands on one pattern: the options are checked into a request, a
// WorkshopSession starts the links the EEPROM route needs, the session's backup or restore job
// works while a StopSignalScope is in force, and the links are finished before the outcome becomes
// an exit status. Backup starts its job and runs the event loop until the finished signal delivers
// a result, while Restore gets its result straight from Run. The option combinations checked here
// throw UsageError before a link is started.
int ExitFor(const Result& result) {
  if (result.outcome == Outcome::Done) return kExitOk;
  // The signal's status is used only when a stop signal was seen; a job cancelled with
  // StopExitStatus() at 0 falls through to kExitFailed, so a cancellation does not read as
  // success.
  if (result.outcome == Outcome::Cancelled && StopExitStatus() != 0) return StopExitStatus();
  return kExitFailed;
}

// The words are matched exactly, and jtag holds when the option is absent. Both commands call this
// before they start a link, because the route decides which links are needed.
EepromRoute EepromRouteOption(const ArgParser& args) {
  const std::string text = args.GetOr("--eeprom-over", "jtag");
  if (text == "jtag") return EepromRoute::Jtag;
  if (text == "serial") return EepromRoute::Serial;
  throw UsageError("--eeprom-over takes jtag|serial, not '" + text + "'");
}

// The links of a backup or a restore: the parallel port always, the serial port as well for the
// EEPROM over the serial link. Log lines go to out as they come, and on a terminal the JTAG page's
// progress bar to its foot.
class WorkshopSession {
 public:
  // log_ctx_ is a copy of ctx with only the output stream replaced, so the session's log lines go
  // to log_out while the command still writes its own lines to ctx.out. The values are given by
  // position: a field added to Context has to be added here at the same place.
  WorkshopSession(Context& ctx, std::ostream& log_out)
      : log_ctx_{ctx.program_dir, ctx.data_dir,      log_out,    ctx.err,   ctx.err_is_terminal,
                 ctx.progress,    ctx.data_folders, ctx.quiet, ctx.verbose, ctx.data_dir_named, ctx.files},
        ctx_(ctx),
        cli_(log_ctx_) {}
  ~WorkshopSession() {
    // progress_ stays 0 until Start connects the display, so a session that failed to start is not
    // touched here. The callback holds references into the session, hence the disconnect while
    // cli_ is still alive.
    if (progress_ != 0) cli_.session().jtag.display.changed.Disconnect(progress_);
  }

  bool Start(const ArgParser& args, EepromRoute route) {
    bool ok = false;
    if (route == EepromRoute::Serial) {
      ok = cli_.StartSerialAndParallel(args);
    } else {
      // StartParallel has to follow StartOffline: without --lpt the backend comes from the
      // settings loaded there.
      cli_.StartOffline();
      ok = cli_.StartParallel(args);
    }
    if (!ok) return false;
    Session& s = cli_.session();
    // The logs belong to the session, so they can be echoed only after a start. Both keep the
    // default Detail role and print nothing under --quiet.
    cli_.EchoLog(s.jtag_log);
    cli_.EchoLog(s.eeprom_log);
    if (ctx_.progress != nullptr && ctx_.progress->active()) {
      JtagDisplay& d = s.jtag.display;
      Context& ctx = ctx_;
      progress_ = d.changed.Connect([&ctx, &d, &s] {
        if (d.task.empty()) {
          ctx.progress->End();
          return;
        }
        const JtagStatusTexts t = StatusTexts(d);
        // Both numbers are scaled down by 1024 before they are narrowed to int, and the added 1
        // keeps the total above zero for a small maximum: 524288 of 1048576 is shown as 512 of
        // 1025, and a maximum of 100 gives a total of 1.
        ctx.progress->Show(ProgressBar(static_cast<int>(d.progress / 1024), static_cast<int>(d.progress_max / 1024 + 1),
                                       Render(t.address, s.catalogue) + ' ' + Render(t.speed, s.catalogue)));
      });
    }
    return true;
  }
  bool Finish() { return cli_.Finish(); }
  CliSession& cli() { return cli_; }
  Session& session() { return cli_.session(); }

 private:
  // Has to stay declared before cli_, which keeps a reference to it: members are built in this
  // order and destroyed in reverse.
  Context log_ctx_;
  Context& ctx_;
  CliSession cli_;
  int progress_ = 0;
};

int Backup(Context& ctx, const ArgParser& args) {
  const std::string& dir = args.Positional(0, "DIR");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  BackupRequest request;
  request.dir = dir;
  request.eeprom_over = EepromRouteOption(args);
  request.read_twice = !args.Has("--single-read");
  request.program_version = TEVARRO_VERSION;
  // Only the serial route starts the serial link, so a port given with the JTAG route would have
  // no effect; it is turned down instead of being ignored.
  if (request.eeprom_over == EepromRoute::Jtag && args.Has("--port")) {
    throw UsageError("--port goes with --eeprom-over serial");
  }

  WorkshopSession workshop(ctx, ctx.out);
  if (!workshop.Start(args, request.eeprom_over)) return kExitFailed;
  Session& s = workshop.session();
  std::optional<BackupResult> result;
  const int connection = s.backup.finished.Connect([&result](const BackupResult& r) { result = r; });
  {
    StopSignalScope stop_signals;
    OperationContext op = s.Context();
    // The result is filled on every path, which the dereference at the end relies on: by the
    // signal, even when it comes during Start, or from last_result() when the job is refused or
    // the event loop stalls.
    if (!s.backup.Start(request, op)) result = s.backup.last_result();
    if (!result && !workshop.cli().RunUntil([&] { return result.has_value(); })) result = s.backup.last_result();
  }
  // The slot writes to the local result, so it is taken off before that variable goes out of
  // scope; the session lives longer.
  s.backup.finished.Disconnect(connection);
  if (!workshop.Finish()) return kExitFailed;
  return ExitFor(*result);
}

struct PartWord {
  const char* word;
  SetPart part;
};
constexpr PartWord kPartWords[] = {
    {"eeprom", SetPart::Eeprom}, {"flash1", SetPart::Flash1}, {"flash2", SetPart::Flash2}};

int Restore(Context& ctx, const ArgParser& args) {
  const std::string& dir = args.Positional(0, "DIR");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  RestoreRequest request;
  request.dir = dir;
  request.dry_run = args.Has("--dry-run");
  request.force = args.Has("--force");
  request.eeprom_over = EepromRouteOption(args);
  for (const std::string& only : args.GetAll("--only")) {
    const auto* found = std::find_if(std::begin(kPartWords), std::end(kPartWords),
                                     [&only](const PartWord& w) { return only == w.word; });
    if (found == std::end(kPartWords)) throw UsageError("--only takes eeprom|flash1|flash2, not '" + only + "'");
    // A repeated word is kept once and the order given is preserved: flash1, eeprom, flash1
    // becomes Flash1, Eeprom. Without --only the list stays empty.
    if (std::find(request.only.begin(), request.only.end(), found->part) == request.only.end()) {
      request.only.push_back(found->part);
    }
  }
  if (request.eeprom_over == EepromRoute::Jtag && args.Has("--port")) {
    throw UsageError("--port goes with --eeprom-over serial");
  }
  // Consent is settled here, before the decoder is reached. With both --yes and --dry-run the
  // request is still a dry run.
  if (!request.dry_run && !args.Has("--yes")) {
    throw UsageError("a restore writes to the decoder: give --yes, or --dry-run to see what it would write");
  }

  // A dry run's standard output is its list alone, for scripts.
  WorkshopSession workshop(ctx, request.dry_run ? ctx.err : ctx.out);
  if (!workshop.Start(args, request.eeprom_over)) return kExitFailed;
  Session& s = workshop.session();
  // The job's question is answered in advance, as the check above lets through only --yes or a dry
  // run. It has to be set before Run.
  workshop.cli().decisions().confirm_restore = true;
  RestoreResult r;
  {
    StopSignalScope stop_signals;
    OperationContext op = s.Context();
    r = s.restore.Run(request, op);
  }
  if (request.dry_run && r.ok()) {
    for (const PlannedWrite& w : r.plan) ctx.out << PlanLine(w) << '\n';
  }
  if (!workshop.Finish()) return kExitFailed;
  // A dry run that succeeds with a non-empty plan still exits with kExitFailed, so a script can
  // tell a decoder that differs from one equal to the set without reading the list.
  if (request.dry_run && r.ok() && !r.plan.empty()) return kExitFailed;
  return ExitFor(r);
}

}  // namespace

// The serial options are accepted on either route because the table is fixed before --eeprom-over
// is read; Backup itself rejects --port with JTAG.
CommandSyntax BackupSyntax() {
  return {"backup",
          "read the decoder's CPU identification, EEPROM and both flash chips into a backup set",
          "DIR --lpt BACKEND [--eeprom-over jtag|serial --port DEV] [--single-read]",
          "Reads the processor identification, the EEPROM (through the trap routine over JTAG, or over the "
          "serial link) and both flash chips whole (their layout from the configured chips), each twice unless "
          "--single-read: where the two reads differ, the memory is read again block by block, and a block that "
          "never reads the same twice fails the backup.\n\n"
          "DIR must be new or empty; it gets eeprom.bin, flash1.bin, flash2.bin, backup.ini, backup.log and, "
          "last, SHA256SUMS (check it with 'sha256sum -c SHA256SUMS' in DIR). A backup that fails or is stopped "
          "writes no set. Exit status 0 only for a complete set; SIGINT or SIGTERM stops between blocks (exit 130 "
          "or 143).",
          Options({{{"--eeprom-over", "", "jtag|serial", "read the EEPROM over JTAG (default) or the serial link"},
                    {"--single-read", "", "", "read each memory once, without the comparison"}},
                   ParallelOptions(), SerialOptions(), SimulatorOptions()}),
          Backup};
}

// The help states rules that Restore carries out, such as the need for --yes and the dry run's
// exit status, so the two have to change together.
CommandSyntax RestoreSyntax() {
  return {"restore",
          "bring the decoder back to a backup set, writing only what differs",
          "DIR --lpt BACKEND [--only eeprom|flash1|flash2]... [--dry-run] [--force] [--yes] "
          "[--eeprom-over jtag|serial --port DEV]",
          "Checks the backup set in DIR (SHA256SUMS, the sizes, backup.ini), then that the decoder's processor "
          "and the configured chip layout are the set's (--force writes anyway), compares the decoder with the "
          "set and writes only what differs: each differing flash block erased, programmed and verified, each run "
          "of differing EEPROM rows written; then every memory written to is read back whole and compared with "
          "the set.\n\n"
          "--dry-run writes nothing and prints what would be written, one line each: "
          "flash1|flash2<TAB>START<TAB>LENGTH per block, eeprom<TAB>OFFSET<TAB>LENGTH per differing 16-byte row "
          "(the log lines then go to standard error). Writing needs --yes. Each run that reaches the decoder is "
          "appended to restore.log in DIR. Exit status 0 when the decoder ends equal to the set (with --dry-run: "
          "when nothing differs); SIGINT or SIGTERM stops between blocks (exit 130 or 143), and running the "
          "restore again finishes it.",
          Options({{{"--only", "", "eeprom|flash1|flash2", "restore only these memories (repeatable)"},
                    {"--dry-run", "", "", "list what would be written and write nothing"},
                    {"--force", "", "", "write even to another processor or chip layout"},
                    {"--yes", "", "", "write to the decoder"},
                    {"--eeprom-over", "", "jtag|serial", "write the EEPROM over JTAG (default) or the serial link"}},
                   ParallelOptions(), SerialOptions(), SimulatorOptions()}),
          Restore};
}

}  // namespace tevarro::cli
