/*
 * Forwards port reads and writes to a swappable backend, and holds the work tabs disabled and any
 * needed port permission for the life of one scoped operation, whose ok() callers check first.
 */
#pragma once
// TEMPORARY stand-in until the port access work is merged; deleted then.
#include <cstdint>
#include "parallel/port_io.h"
#include "shell/host.h"
#include "shell/message_catalogue.h"
#include "shell/timer.h"
#include "shell/work_tabs.h"
namespace tevarro {
class PortAccess {
 public:
  PortAccess(PortIo& io, Clock& clock) : io_(&io), clock_(&clock) {}
  void SetIo(PortIo& io) { io_ = &io; }
  void SetBase(std::uint16_t base) { base_ = base; }
  std::uint16_t base() const { return base_; }
  std::uint8_t PortIn(std::uint16_t a) { return io_->PortIn(a); }
  void PortOut(std::uint16_t a, std::uint8_t v) { io_->PortOut(a, v); }
  // With the default base 0x378 this reads 0x379.
  bool StatusBit(std::uint8_t mask) { return (PortIn(base_ + 1) & mask) != 0; }
  // volatile keeps the compiler from dropping the empty loop.
  void DelayCycles(std::uint32_t n) { volatile std::uint32_t i = n + 1; while (i != 0) { i = i - 1; } }
  // Waits until the clock passes s + n: from 100 with n = 5, it returns on reading 106.
  void DelayMs(std::uint32_t n) { auto s = clock_->NowMs(); while (clock_->NowMs() <= s + n) {} }
  Clock& clock() { return *clock_; }
  PortIo& io() { return *io_; }
 private:
  PortIo* io_; Clock* clock_; std::uint16_t base_ = 0x378;
};
class PortOperation {
 public:
  PortOperation(PortAccess& port, WorkTabs& tabs, DialogHost& dialogs, const MessageCatalogue& catalogue)
      : port_(port), tabs_(tabs) {
    tabs_.DisableWorkTabs();
    std::string e;
    if (port_.io().NeedsPermission()) { ok_ = port_.io().OpenPortAccess(e); if (!ok_) dialogs.ShowError(catalogue.Text(39)); }
  }
  // A refused open is not closed, but the tabs come back either way.
  ~PortOperation() { if (ok_ && port_.io().NeedsPermission()) port_.io().ClosePortAccess(); tabs_.EnableWorkTabs(); }
  bool ok() const { return ok_; }
 private:
  PortAccess& port_; WorkTabs& tabs_; bool ok_ = true;
};
}
