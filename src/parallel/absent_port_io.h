#pragma once
// The backend of a host that has no parallel port to offer: every operation is refused at its
// permission step, with a reason, and the port is never touched.
#include "parallel/port_io.h"

namespace tevarro {

class AbsentPortIo final : public PortIo {
 public:
  std::uint8_t PortIn(std::uint16_t) override { return 0xFF; }
  void PortOut(std::uint16_t, std::uint8_t) override {}
  bool OpenPortAccess(std::uint16_t, std::uint16_t, std::string& error) override {
    error = "No parallel port backend is configured.";
    return false;
  }
  bool ClosePortAccess(std::uint16_t, std::uint16_t) override { return true; }
  bool NeedsPermission() const override { return true; }
  std::string Description() const override { return "none"; }
};

}  // namespace tevarro
