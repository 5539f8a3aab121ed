// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The IEEE 1284 link to the decoder's boot loaders: reset and negotiation with request byte
// 0x00, termination back to compatibility mode, the Busy/Strobe byte handshake, the recovery
// pulse after a failed byte and the idle line pattern. Every control write starts from a value
// read from the control register, and every wait is bounded by its setting.
#include <cstdint>
#include <optional>
#include <string>

#include "parallel/port_access.h"
#include "shell/catalogue_keys.h"
#include "shell/host.h"
#include "shell/settings.h"

namespace tevarro {

enum class NegotiationResult { NoData = 0, DataAvailable = 1, Failed = 3 };
enum class ByteResult { Sent = 0, Busy = 1, NotAcknowledged = 2 };

class ParallelLink {
 public:
  // dialogs shows the negotiation failures; repaint may be null (no window to refresh).
  ParallelLink(PortAccess& port, const Settings& settings, DialogHost& dialogs, RepaintHost* repaint);

  // Where the failures of the operation about to run are shown, and its refresh point.
  void ReportTo(DialogHost& dialogs, RepaintHost* repaint) {
    dialogs_ = &dialogs;
    repaint_ = repaint;
  }

  // Reset pulse, then negotiation; the result is left in LinkState.
  void OpenLink();
  // The negotiation with request byte 0x00; its three failures show their dialogs.
  NegotiationResult Negotiate();
  // Termination back to compatibility mode; false after a time-out (lines left idle).
  bool CloseLink();
  // One byte with the compatibility handshake.
  ByteResult SendLinkByte(std::uint8_t value);
  // The recovery pulse after a failed byte; true when it failed (paper-error stayed high).
  bool RecoverLink();
  // The idle line pattern; LinkState "CPT".
  void ForceIdle();
  // nInit high again when the idle pattern left it low; nothing is written when it is high.
  // Called before the data bytes and after a recovery pulse.
  void ReleaseInterfaceReset();

  // "DNA", "DA", "CPT", "ERROR"; empty before the first opening of the run.
  const std::string& LinkState() const { return link_state_; }

 private:
  std::uint16_t Data() const { return port_.base(); }
  std::uint16_t Status() const;
  std::uint16_t Control() const;
  std::uint8_t ReadControl() {
    const std::uint8_t value = port_.PortIn(Control());
    control_ = value;
    return value;
  }
  void WriteControl(std::uint8_t value) {
    port_.PortOut(Control(), value);
    control_ = value;
  }
  // The control register as this operation last wrote (or read) it; read afresh when the
  // operation has not touched it yet.
  std::uint8_t OwnControl() { return control_ ? *control_ : ReadControl(); }
  // Polls until done() holds, giving up when the clock passes start + limit_ms; done()'s last
  // answer.
  template <typename Condition>
  bool PollUntil(Condition done, std::int64_t limit_ms);
  NegotiationResult Fail(Key message);

  PortAccess& port_;
  const Settings& settings_;
  DialogHost* dialogs_;
  RepaintHost* repaint_;
  std::string link_state_;
  std::optional<std::uint8_t> control_;  // forgotten when an operation opens the link
};

}  // namespace tevarro
