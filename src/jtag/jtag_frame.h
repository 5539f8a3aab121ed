// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame around every JTAG operation's work on the target: StartJtag when it begins, EndJtag
// (the DCU reset line released) however it ends, an error, a stop or an exception, so that a
// decoder is never left held in reset.
#include "jtag/tap_driver.h"
#include "shell/log_view.h"

namespace tevarro {

class JtagFrame {
 public:
  JtagFrame(TapDriver& tap, LogView& log) : tap_(tap), log_(log) { tap_.StartJtag(log_); }
  ~JtagFrame() { tap_.EndJtag(log_); }
  JtagFrame(const JtagFrame&) = delete;
  JtagFrame& operator=(const JtagFrame&) = delete;

 private:
  TapDriver& tap_;
  LogView& log_;
};

}  // namespace tevarro
