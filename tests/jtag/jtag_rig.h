// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JTAG stack over the simulated decoder's parallel port: the simulated JTAG target behind it,
// a virtual clock, recorded dialogs and scripted answers, a stop flag and a busy token, and the
// session's settings as the shipped chip files give them.
#include <memory>
#include <mutex>

#include "jtag/jtag_frame.h"
#include "jtag/jtag_service.h"
#include "shell/work_tabs.h"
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
    settings.flash_chips = {"AM29LV160DT", "AM29LV400BB"};
    settings.flash1.type = 0;
    settings.flash2.type = 1;
    // A short start search keeps the failure paths quick. It still waits out a block read's
    // preparation: the target acknowledges every 32 clocks meanwhile, which starts it again.
    settings.WStartBits = 64;
    service.SetTrapSource(&trap_source);
    // The pages follow the busy token, as in a session.
    busy.changed.Connect([this](BusyOwner holder) {
      if (holder == BusyOwner::None) {
        tabs.EnableWorkTabs();
      } else {
        tabs.DisableWorkTabs();
      }
    });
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
  FakeDecisions decisions{dialogs};
  CountingRepaint repaint;
  StopFlag stop;
  BusyToken busy;
  WorkTabs tabs;
  sim::SimulatedTrapSource trap_source;
  JtagService service{JtagServiceDeps{access, settings, log, repaint}};
  OperationContext ctx{dialogs, decisions, repaint, stop, clock, busy};

  IdentifyResult Identify() { return service.IdentifyCpu({}, ctx); }
  FlashProgramResult Program(int chip, std::uint32_t address, const std::vector<std::uint8_t>& data,
                             FlashVariant variant = FlashVariant::File,
                             BlockFailurePolicy policy = BlockFailurePolicy::Ask) {
    FlashProgramRequest request;
    request.chip = chip;
    request.address = address;
    request.data = data.data();
    request.count = data.size();
    request.variant = variant;
    request.on_block_failure = policy;
    return service.flash.ProgramFlashRange(request, ctx);
  }
  Result Erase(std::uint32_t address, EraseMethod method) {
    ChipEraseRequest request;
    request.address = address;
    request.method = method;
    return service.EraseChip(request, ctx);
  }
  // Runs f inside a JTAG frame with the trap loaded, as the flash and EEPROM operations do.
  template <class F>
  bool WithTrap(F f) {
    JtagFrame frame(service.tap, log);
    Result result;
    TrapSession session(service.memory, service.trap, log, ctx, result);
    if (session.ready()) f();
    return session.ready();
  }
  bool HasLine(const std::string& text) const {
    for (const auto& l : log.Lines()) {
      if (l == text) return true;
    }
    return false;
  }
};

}  // namespace tevarro::testing
