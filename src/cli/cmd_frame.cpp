// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli frame: decodes a raw frame buffer as the "Imagen" page does and saves the
// displayed picture.
#include <algorithm>
#include <cctype>
#include <ostream>

#include "capture/capture_state.h"
#include "capture/frame_layout.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_session.h"
#include "shell/configuration.h"
#include "shell/file_dialogs.h"
#include "shell/message_catalogue.h"
#include "shell/catalogue_keys.h"
#include "shell/safe_file.h"
#include "shell/settings.h"

namespace tevarro::cli {

namespace {

// The character goes through unsigned char because std::tolower is undefined for negative values,
// which bytes above 127 become where char is signed.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The length test must come first: the subtraction is unsigned and would wrap for a string shorter
// than the suffix.
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

PictureFileKind KindOfOutput(const std::string& path) {
  // Standard output has no name to tell: the bitmap, which keeps the picture as shown.
  if (path == "-") return PictureFileKind::Bmp;
  // Only this copy is lowered, so "Foto.JPEG" is accepted as a JPEG while the error below quotes
  // the path as typed.
  const std::string lower = Lower(path);
  if (EndsWith(lower, ".bmp")) return PictureFileKind::Bmp;
  if (EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg")) return PictureFileKind::Jpeg;
  throw UsageError("OUT must end in .bmp, .jpg or .jpeg: '" + path + "'");
}

int Decode(Context& ctx, const ArgParser& args) {
  const std::string& in = args.Positional(0, "IN");
  if (args.Positionals().size() > 1) throw UsageError("too many arguments");
  const auto out = args.Get("-o");
  if (!out) throw UsageError("-o OUT is required");
  // Settled before the input is read, so an unsupported ending is refused before any work is done.
  const PictureFileKind kind = KindOfOutput(*out);
  std::optional<int> width;
  if (auto size = args.Get("--size")) {
    // Two checks in turn: 300 fails the range, while 500 lies inside it and is then refused
    // because it is not a capture width.
    width = ParseIntOption("--size", *size, 352, 720);
    if (!IsCaptureWidth(*width)) throw UsageError("--size takes 352, 528, 544, 704 or 720, not '" + *size + "'");
  }
  std::optional<int> quality;
  // The range 1 to 100 is also what makes the later cast to eight bits lossless.
  if (auto q = args.Get("--quality")) quality = ParseIntOption("--quality", *q, 1, 100);
  const auto aspect = args.Get("--aspect");
  if (aspect && *aspect != "16:9" && *aspect != "4:3" && *aspect != "original")
    throw UsageError("--aspect takes 16:9, 4:3 or original, not '" + *aspect + "'");

  CliSession cli(ctx);
  cli.StartOffline();
  Session& setup = cli.session();
  // A reference into the session, so the changes below are what CaptureState sees; options that
  // were not given leave the stored settings as they are.
  Settings& s = setup.settings;
  if (width) s.CaptureWidth = *width;
  if (quality) s.CalidadJPEG = static_cast<std::uint8_t>(*quality);
  if (aspect) {
    // All three flags are written together so that exactly one is true. With 4:3 they become
    // false, true, false; setting just the chosen one could leave another flag on from the
    // settings.
    s.Formato16_9 = *aspect == "16:9";
    s.Formato4_3 = *aspect == "4:3";
    s.FormatoOriginal = *aspect == "original";
  }

  std::string bytes;
  Message error;
  ReadFailure failure = ReadFailure::None;
  if (!ReadWholeFile(InputPath(ctx, in), bytes, error, kMaxFrameFileBytes, &failure)) {
    // A file that cannot be opened gives two messages, this general one and then the specific
    // reason; other read failures give the second alone.
    if (failure == ReadFailure::CannotOpen) cli.dialogs().ShowError(Key::FileInUse);
    cli.dialogs().ShowError(error);
    return kExitFailed;
  }
  // Created after the overrides, since it is handed the settings that hold the width, format and
  // quality.
  CaptureState capture(s, setup.catalogue, cli.dialogs(), setup.file_dialogs);
  // The decoded picture stays inside capture, and the save below takes it from there, so the two
  // calls cannot change places.
  capture.DecodeFrame(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (!capture.SaveDisplayedPicture(OutputPath(ctx, *out), kind, error)) {
    cli.dialogs().ShowError(error);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

// The widths and formats listed here repeat the checks and error texts in Decode; a new value has
// to be added in both places.
CommandSyntax FrameSyntax() {
  return {"frame",
          "decode captured frame buffers",
          "",
          "",
          {},
          {},
          {{"decode", "decode a raw frame buffer into a BMP or JPEG picture",
            "IN -o OUT [--size 352|528|544|704|720] [--aspect 16:9|4:3|original] [--quality 1..100]",
            "Decodes a raw frame buffer (as read from the decoder at C00D0000, 0x98000 bytes) and saves the picture "
            "as the \"Imagen\" page displays it: OUT ending in .bmp gives a bitmap, .jpg or .jpeg a JPEG, - a "
            "bitmap on standard output. Defaults: the settings.",
            {{"-o", "--output", "OUT", "the picture (.bmp, .jpg, .jpeg, or - for a bitmap on standard output)"},
             {"--size", "", "352|528|544|704|720", "the capture width"},
             {"--aspect", "", "16:9|4:3|original",
              "the display format: 16:9 stretches to 1024 x 576, 4:3 to 720 x 576, original keeps the width"},
             {"--quality", "", "1..100", "the JPEG quality"}},
            Decode}}};
}

}  // namespace tevarro::cli
