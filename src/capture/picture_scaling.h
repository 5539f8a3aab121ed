// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stretching a picture to the display area: a separable Catmull-Rom (bicubic) filter, widened
// when shrinking so that every source pixel contributes. Sharp enough for text on the captured
// menus, without the ringing of a longer window.
#include "capture/captured_picture.h"

namespace tevarro {

// The picture resampled to width x height (both positive). A dimension that does not change is
// copied as it is, so an unscaled picture comes back identical.
CapturedPicture ScalePicture(const CapturedPicture& source, int width, int height);

}  // namespace tevarro
