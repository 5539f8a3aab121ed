// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_display.h"

#include <cstdio>
#include <string>

#include "shell/hex_text.h"

namespace tevarro {

void JtagDisplay::Clear() {
  task = Message();
  address.reset();
  errors.reset();
  speed.reset();
  seconds_left.reset();
  progress = 0;
}

JtagStatusTexts StatusTexts(const JtagDisplay& d) {
  JtagStatusTexts t;
  t.task = d.task;
  if (d.address) t.address = Message::Raw(IntToHex(*d.address, 8));
  if (d.errors) t.errors = Message::Raw(std::to_string(*d.errors));
  const char* gap = d.spaced_units ? " " : "";
  if (d.speed) {
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%.2f", *d.speed);
    t.speed = Message::Raw(std::string(fixed) + gap) + Key::KilobytesPerSecond;
  }
  if (d.seconds_left) t.time_left = Message::Raw(std::to_string(*d.seconds_left) + gap) + Key::Seconds;
  return t;
}

}  // namespace tevarro
