// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_display.h"

#include <string>

#include "shell/hex_text.h"
#include "shell/progress_rate.h"

namespace tevarro {

// Leaves progress_max as it was and emits nothing: a caller that wants listeners told calls
// Changed() afterwards.
void JtagDisplay::Clear() {
  task = Message();
  address.reset();
  errors.reset();
  speed.reset();
  seconds_left.reset();
  progress = 0;
  started_ms.reset();
}

JtagStatusTexts StatusTexts(const JtagDisplay& d) {
  JtagStatusTexts t;
  t.task = d.task;
  if (d.address) t.address = Message::Raw(IntToHex(*d.address, 8));
  // A count of 0 is a set value and reads "0"; only an unset one stays empty.
  if (d.errors) t.errors = Message::Raw(std::to_string(*d.errors));
  if (d.speed) t.speed = SpeedText(*d.speed * 1024.0);
  if (d.seconds_left) t.time_left = SecondsLeftText(*d.seconds_left);
  return t;
}

}  // namespace tevarro
