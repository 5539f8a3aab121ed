// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backend of a host that has no parallel port to offer: every operation is refused at its
// permission step, with a reason, and the port is never touched.
#include "parallel/port_io.h"
#include "shell/own_texts.h"

namespace tevarro {

class AbsentPortIo final : public PortIo {
 public:
  std::uint8_t PortIn(std::uint16_t) override { return 0xFF; }
  void PortOut(std::uint16_t, std::uint8_t) override {}
  bool OpenPortAccess(std::uint16_t, std::uint16_t, Message& error) override {
    error = reason_.empty() ? Message(OwnText::NoParallelBackend) : reason_;
    return false;
  }
  bool ClosePortAccess(std::uint16_t, std::uint16_t) override { return true; }
  bool NeedsPermission() const override { return true; }
  Message Description() const override { return reason_.empty() ? Message(OwnText::NoPortServes) : reason_; }
  // Why there is no port (the chosen backend could not be built); shown with each refusal.
  void SetReason(Message reason) { reason_ = std::move(reason); }

 private:
  Message reason_;
};

}  // namespace tevarro
