// tevarro-cli jtag: the operations of the "Firmware (JTag)" page over the parallel port.
#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_session.h"
#include "cli/parallel_options.h"
#include "jtag/jtag_signals.h"
#include "session/session.h"
#include "shell/hex.h"
#include "sim/simulated_decoder.h"
#include "sim/simulated_trap.h"

namespace tevarro::cli {

namespace {

// The session of a JTAG command: the settings of the data directory, offline (no serial port),
// and the parallel backend --lpt names; log lines of JtagLog go to standard output as they come.
class JtagSession {
 public:
  explicit JtagSession(Context& ctx) : cli_(ctx), backend_(ctx) {
    cli_.StartOffline();
    cli_.session().trap_file.set_program_dir(ctx.program_dir);
    cli_.EchoLog(cli_.session().jtag_log);
  }

  // False with the reason on standard error.
  bool Start(const ArgParser& args) {
    if (!backend_.Start(args, cli_.session(), nullptr)) return false;
    // On the simulated cable the trap comes from the simulator; real hardware needs trap.bin.
    if (backend_.simulator() != nullptr) cli_.session().jtag.SetTrapSource(&simulated_trap_);
    return true;
  }
  bool Finish() { return backend_.Finish(); }

  Session& session() { return cli_.session(); }
  CliDialogs& dialogs() { return cli_.dialogs(); }

 private:
  CliSession cli_;
  ParallelBackend backend_;
  sim::SimulatedTrapSource simulated_trap_;
};

// An address option: hexadecimal, any case, at most 8 digits; the field's text (8 upper digits).
std::string AddressOption(const std::string& option, std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  const std::int64_t v = HexToInt64(text);
  if (text.empty() || text.size() > 8 || v < 0) throw UsageError(option + ": not an address of up to 8 hex digits: " + text);
  return IntToHex(static_cast<std::uint64_t>(v), 8);
}

int Idcode(Context& ctx, std::vector<std::string> raw) {
  ArgParser args("Usage: tevarro-cli jtag idcode --lpt BACKEND [--trace-port FILE]\n"
                 "Reads the processor's identification code over the JTAG cable (\"Código de la CPU\") and\n"
                 "prints the log lines. Exit status 0 only for a recognised processor (STi5510, STi5512).\n"
                 "BACKEND: direct:378, ppdev:/dev/parport0 or sim.\n",
                 std::move(raw));
  AddParallelOptions(args);
  if (!args.Parse(ctx.out)) return kExitOk;
  if (!args.Positionals().empty()) throw UsageError("unexpected argument: " + args.Positionals()[0]);
  JtagSession jtag(ctx);
  if (!jtag.Start(args)) return kExitFailed;
  const auto code = jtag.session().jtag.IdentifyCpu();
  if (!jtag.Finish()) return kExitFailed;
  const bool known = code && (*code == jtag::kIdcodeSti5510 || *code == jtag::kIdcodeSti5512);
  return known ? kExitOk : kExitFailed;
}

int EraseChip(Context& ctx, std::vector<std::string> raw) {
  ArgParser args("Usage: tevarro-cli jtag erase-chip --lpt BACKEND --address HEX [--by-blocks] [--ignore-errors] --yes\n"
                 "Erases the whole flash chip that starts at HEX (\"Borrar Chip\"): with one trap command, or\n"
                 "block by block with --by-blocks. Erasing a chip can leave the decoder unable to start:\n"
                 "--yes confirms it. A block that fails to erase ends the erase unless --ignore-errors.\n",
                 std::move(raw));
  AddParallelOptions(args);
  args.Value("--address").Flag("--by-blocks").Flag("--ignore-errors").Flag("--yes");
  if (!args.Parse(ctx.out)) return kExitOk;
  if (!args.Positionals().empty()) throw UsageError("unexpected argument: " + args.Positionals()[0]);
  const auto address = args.Get("--address");
  if (!address) throw UsageError("--address HEX is required (the start of flash 1 or flash 2)");
  const std::string field = AddressOption("--address", *address);
  if (!args.Has("--yes")) throw UsageError("erasing a whole chip needs --yes");

  JtagSession jtag(ctx);
  if (!jtag.Start(args)) return kExitFailed;
  jtag.dialogs().answer_warnings = true;
  Session& s = jtag.session();
  s.settings.DirecJtag = field;
  const bool erased = s.jtag.EraseChipButton(args.Has("--by-blocks") ? EraseMethod::ByBlocks : EraseMethod::SingleCommand,
                                             !args.Has("--ignore-errors"));
  if (!jtag.Finish()) return kExitFailed;
  return erased ? kExitOk : kExitFailed;
}

}  // namespace

int RunJtagCommand(Context& ctx, std::vector<std::string> args) {
  std::vector<Command> sub = {
      {"idcode", "identify the processor over the JTAG cable", Idcode},
      {"erase-chip", "erase a whole flash chip through the trap routine", EraseChip},
      // [jtag subcommands: each adds its entry here]
  };
  return DispatchSubcommand(ctx, "tevarro-cli jtag", sub, std::move(args));
}

}  // namespace tevarro::cli
