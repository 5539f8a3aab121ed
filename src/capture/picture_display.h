// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the decoded picture is shown on the "Imagen" page: stretched to 16:9 or 4:3, or as it is.
// What is shown is also what "Guardar como..." saves.
#include "capture/captured_picture.h"
#include "shell/settings.h"

namespace tevarro {

enum class DisplayFormat { Wide16_9, Standard4_3, Original };

struct DisplaySize {
  int width = 0;
  int height = 0;
  bool operator==(const DisplaySize&) const = default;
};

// The "16:9" choice widens the main window to this width so that the 1024-pixel area fits.
inline constexpr int kWideWindowWidth = 1043;

// The format the settings choose ("Formato16:9", "Formato4:3", "FormatoOriginal"; 4:3 when none).
DisplayFormat DisplayFormatOf(const Settings& settings);
// The picture area for a picture of picture_width x 576 in that format.
DisplaySize DisplayAreaSize(DisplayFormat format, int picture_width);
// The picture as the area shows it.
CapturedPicture DisplayPicture(const CapturedPicture& picture, DisplayFormat format);

}  // namespace tevarro
