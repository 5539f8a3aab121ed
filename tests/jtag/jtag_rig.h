// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JTAG stack over the simulated decoder's parallel port: the simulated JTAG target behind it,
// a virtual clock, recorded dialogs, and the session's settings as the shipped chip files give them.
#include <memory>
#include <mutex>

#include "jtag/jtag_service.h"
#include "sim/decoder_memories.h"
#include "sim/flash_chip.h"
#include "sim/jtag_target.h"
#include "sim/simulated_parallel_port.h"
#include "sim/simulated_trap.h"
#include "support/fakes.h"

namespace tevarro::testing {

class CountingRepaint : public RepaintHost {
 public:
  void ShowProgressNow() override { ++repaints; }
  int repaints = 0;
};

struct JtagRig {
  JtagRig() : memories(sim::DemoMemories()), target(memories) {
    port.Attach(&target);
    sim::UseDemoFlashChips(settings);
    // A short start search keeps the failure paths quick. It still waits out a block read's
    // preparation: the target acknowledges every 32 clocks meanwhile, which starts it again.
    settings.WStartBits = 64;
    service.SetTrapSource(&trap_source);
  }

  sim::DecoderMemories memories;
  std::mutex lock;
  sim::JtagTarget target;
  sim::SimulatedParallelPort port{&lock};
  VirtualClock clock;
  PortAccess access{port, clock};
  Settings settings;
  MessageCatalogue catalogue;
  LogView log;
  FakeDialogs dialogs;
  CountingRepaint repaint;
  WorkTabs tabs;
  sim::SimulatedTrapSource trap_source;
  JtagService service{JtagServiceDeps{access, settings, catalogue, log, dialogs, repaint, tabs}};

  // Runs f inside a JTAG frame with the trap loaded, as the flash and EEPROM operations do.
  template <class F>
  bool WithTrap(F f) {
    service.tap.StartJtag(log, catalogue);
    std::uint32_t status = 0;
    bool ok = service.memory.ReadWord(0x3000, status) && service.trap.LoadTrap(service.trap.TrapAddress());
    if (ok) f();
    service.tap.EndJtag(log, catalogue);
    return ok;
  }
  bool HasLine(const std::string& text) const {
    for (const auto& l : log.Lines()) {
      if (l == text) return true;
    }
    return false;
  }
};

}  // namespace tevarro::testing
