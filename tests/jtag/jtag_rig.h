// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JTAG stack over the simulated decoder's parallel port: the simulated JTAG target behind it,
// a virtual clock, recorded dialogs, and the session's settings as the shipped chip files give them.
#include <memory>
#include <mutex>

#include "jtag/jtag_service.h"
#include "sim/decoder_memories.h"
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

// The two shipped chips as the simulator lays them out, in settings.flash1 and settings.flash2.
inline void UseDemoFlashChips(Settings& s) {
  auto fill = [](FlashDefinition& f, const char* start, const sim::ChipLayout& layout) {
    f.start_address = start;
    f.NumBlocks = static_cast<int>(layout.size()) - 1;
    f.block_offsets.fill(0);
    for (std::size_t i = 0; i < layout.size(); ++i) f.block_offsets[i] = layout[i];
  };
  fill(s.flash1, "7FE00000", sim::Am29lv160dtLayout());
  fill(s.flash2, "60000000", sim::Am29lv400bbLayout());
}

struct JtagRig {
  JtagRig() : memories(sim::DemoMemories()), target(memories) {
    port.Attach(&target);
    UseDemoFlashChips(settings);
    // The target answers at once; a short start search keeps the failure paths quick.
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
