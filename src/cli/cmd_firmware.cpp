// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli firmware: work on firmware images. Each subcommand is one entry of the table below.
#include <ostream>

#include "cli/cli.h"
#include "jtag/firmware_checksum.h"
#include "shell/hex.h"
#include "shell/log_view.h"
#include "shell/safe_file.h"

namespace tevarro::cli {

namespace {

// Prints the twenty CRC-32 values and, with -o, writes the image with the block in place.
int ChecksumBlock(Context& ctx, std::vector<std::string> raw) {
  ArgParser args("Usage: tevarro-cli firmware checksum-block IN [-o OUT]\n"
                 "Prints the firmware checksum block of IN: twenty CRC-32 values, one per 64 KiB segment of\n"
                 "its first 0x13FC00 bytes, as eight hex digits each. With -o, writes IN to OUT with the\n"
                 "block stored at offset 0x13FC00 (IN must then hold at least 0x13FC50 bytes).\n",
                 std::move(raw));
  args.Value("-o", "--output");
  if (!args.Parse(ctx.out)) return kExitOk;
  const std::string& in = args.Positional(0, "IN");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  const auto out = args.Get("-o");

  std::string bytes, error;
  if (!ReadWholeFile(in, bytes, error)) {
    ctx.err << error << '\n';
    return kExitFailed;
  }
  const std::size_t needed = out ? kChecksumBlockOffset + kChecksumBlockSize : kChecksumBlockOffset;
  if (bytes.size() < needed) {
    ctx.err << "\"" << in << "\" holds 0x" << IntToHex(bytes.size(), 1) << " bytes; "
            << (out ? "writing the checksum block into it" : "the checksum block") << " needs at least 0x"
            << IntToHex(needed, 6) << " bytes.\n";
    return kExitFailed;
  }
  std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
  LogView log;
  log.appended.Connect([&ctx](const std::string& line) { ctx.out << line << '\n'; });
  if (!out) {
    FirmwareChecksumBlock(image, log);
    return kExitOk;
  }
  PlaceFirmwareChecksumBlock(image, log);
  if (!WriteFileSafely(*out, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()), error)) {
    ctx.err << error << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int RunFirmwareCommand(Context& ctx, std::vector<std::string> args) {
  std::vector<Command> sub = {
      {"checksum-block", "print the firmware checksum block, or write the image with it", ChecksumBlock},
      // [firmware subcommands: each adds its entry here]
  };
  return DispatchSubcommand(ctx, "tevarro-cli firmware", sub, std::move(args));
}

}  // namespace tevarro::cli
