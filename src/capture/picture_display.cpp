// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/picture_display.h"

#include "capture/frame_layout.h"
#include "capture/picture_scaling.h"

namespace tevarro {

// Chooses the display format from the settings and resamples the decoded picture to that format's
// area. If both flags tested here are set, 16:9 wins; with neither, the result is 4:3.
DisplayFormat DisplayFormatOf(const Settings& settings) {
  if (settings.Formato16_9) return DisplayFormat::Wide16_9;
  if (settings.FormatoOriginal) return DisplayFormat::Original;
  return DisplayFormat::Standard4_3;
}

DisplaySize DisplayAreaSize(DisplayFormat format, int picture_width) {
  switch (format) {
    case DisplayFormat::Wide16_9: return {1024, kFrameHeight};
    case DisplayFormat::Standard4_3: return {720, kFrameHeight};
    case DisplayFormat::Original: break;
  }
  return {picture_width, kFrameHeight};
}

CapturedPicture DisplayPicture(const CapturedPicture& picture, DisplayFormat format) {
  if (picture.Empty()) return CapturedPicture();
  if (format == DisplayFormat::Original) return picture;
  const DisplaySize area = DisplayAreaSize(format, picture.width);
  // For example, a 352 x 576 picture becomes 720 x 576 in 4:3, while one already 720 wide comes
  // back unscaled.
  return ScalePicture(picture, area.width, area.height);
}

}  // namespace tevarro
