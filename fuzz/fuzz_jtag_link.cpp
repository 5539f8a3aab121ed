// SPDX-License-Identifier: GPL-3.0-or-later
// The JTAG engine against a target whose TDO is the input: identification, target memory reads
// and writes, the trap's EEPROM commands, flash programming and chip erase. Whatever a
// misbehaving, stuck or absent target answers, the operation must end, store nothing outside its
// buffers, report no more than it was asked for, release the DCU reset line and give the port
// permission and the work tabs back.
//
// Input: byte 0 picks the operation (byte 0 % 7) and, in byte 0 / 7, the cable: bits 0-1 what TDO
// does once the input is used up (3: it floats high, as with no target, which the driver reads as
// a stream of 0xFF bytes and drains for a thousand of them; else it stays low, as a live target
// with nothing to say), bit 2 the port needs the permission step, bit 3 that step is refused. Byte 1 gives the operation's parameters. From byte 2 on,
// every status read takes the next bit (least significant first) as TDO.
//
// Recommended: -max_len=4096 (a trap load and a short read fit in about 1.5 KiB).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_host.h"
#include "input_port.h"
#include "jtag/jtag_signals.h"
#include "sim/simulated_trap.h"

namespace {

using tevarro::FlashDefinition;

// Small chips, so that a block fits in an input: 4 blocks of 256 bytes, and 2 of 128.
void SmallChip(FlashDefinition& chip, const char* start, std::uint32_t block, int blocks) {
  chip.start_address = start;
  chip.NumBlocks = blocks;
  chip.block_offsets.fill(0);
  for (int i = 0; i <= blocks; ++i) chip.block_offsets[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i) * block;
}

struct Rig {
  Rig() {
    tevarro::Session& s = *fuzz.session;
    s.parallel_port.SetIo(port);
    s.jtag.SetTrapSource(&trap_source);
    // A short start search, as for a target that answers at once: the waits stay bounded by the
    // input and the operations cheap.
    s.settings.WStartBits = 64;
    s.settings.DuracionTCK = 0;
    SmallChip(s.settings.flash1, "7FE00000", 256, 4);
    SmallChip(s.settings.flash2, "60000000", 128, 2);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 53 + 7);
  }
  tevarro::fuzz::FuzzSession fuzz;
  tevarro::fuzz::InputPort port;
  tevarro::sim::SimulatedTrapSource trap_source;
  std::array<std::uint8_t, 1100> source{};
  std::vector<std::uint8_t> buffer;
};

constexpr std::array<std::uint64_t, 8> kCounts = {1, 3, 4, 7, 252, 253, 256, 261};

[[noreturn]] void Fault() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  if (size < 2) return 0;
  tevarro::Session& session = *rig.fuzz.session;
  // Nothing here touches the serial link or the EEPROM image: the JTAG log is all that grows.
  session.jtag_log.Clear();
  tevarro::JtagService& jtag = session.jtag;
  jtag.trap_state = tevarro::TrapState{};

  const int op = data[0] % 7;
  const int cable = data[0] / 7;
  const std::uint8_t p = data[1];
  tevarro::fuzz::InputCursor input{data + 2, size - 2};
  rig.port.Begin(input, tevarro::fuzz::InputPort::Unit::TdoBit, (cable & 3) == 3 ? 0xFF : 0x00, (cable & 4) != 0,
                 (cable & 8) == 0);

  const std::uint64_t count = kCounts[p & 7];
  const std::uint32_t trap_address = jtag.trap.TrapAddress();
  // The operations the page runs inside a port operation and a JTAG frame of their own making.
  auto framed = [&](auto work) {
    tevarro::PortOperation operation(session.parallel_port, session.work_tabs, rig.fuzz.dialogs, session.catalogue);
    if (!operation.ok()) return;
    jtag.tap.StartJtag(session.jtag_log, session.catalogue);
    work();
    jtag.tap.EndJtag(session.jtag_log, session.catalogue);
  };
  auto with_trap = [&](auto work) {
    framed([&] {
      std::uint32_t status = 0;
      if (jtag.memory.ReadWord(tevarro::jtag::kDcuStatus, status) && jtag.trap.LoadTrap(trap_address)) work();
    });
  };

  switch (op) {
    case 0: jtag.IdentifyCpu(); break;
    case 1:
      framed([&] {
        // Bit 3: a buffer shorter than the count; bit 4: an address where the blocks wrap around.
        rig.buffer.assign((p & 8) != 0 ? count / 2 : count, 0);
        const std::uint32_t address = (p & 16) != 0 ? 0xFFFFFF80u : 0x40000000u;
        if (jtag.memory.ReadMemory(rig.buffer, address, count) > rig.buffer.size()) Fault();
      });
      break;
    case 2: {
      tevarro::PortOperation operation(session.parallel_port, session.work_tabs, rig.fuzz.dialogs, session.catalogue);
      if (operation.ok() && jtag.memory.WriteRam(rig.source.data(), 0x40000000u, count) > count) Fault();
      break;
    }
    case 3: {
      // Bit 0 the chip; bits 1-2 where the range starts (a block start, inside a block, across
      // blocks, before the chip); bits 3-4 its length; bit 5 the table variant; bits 6-7 verify
      // and force.
      const int chip = 1 + (p & 1);
      const FlashDefinition& f = chip == 1 ? session.settings.flash1 : session.settings.flash2;
      constexpr std::array<std::int64_t, 4> kStarts = {0, 100, 250, -4};
      constexpr std::array<std::uint64_t, 4> kLengths = {4, 100, 256, 300};
      const auto a = static_cast<std::uint32_t>(tevarro::FlashStart(f) + kStarts[(p >> 1) & 3]);
      const std::uint64_t n = kLengths[(p >> 3) & 3];
      session.settings.VerificarJtag = (p & 0x40) != 0;
      session.settings.ForzarJtag = (p & 0x80) != 0;
      tevarro::PortOperation operation(session.parallel_port, session.work_tabs, rig.fuzz.dialogs, session.catalogue);
      if (operation.ok() &&
          jtag.flash.ProgramFlashRange(chip, a, rig.source.data(), n,
                                       (p & 0x20) != 0 ? tevarro::FlashVariant::Table : tevarro::FlashVariant::File) > n)
        Fault();
      break;
    }
    case 4: {
      const FlashDefinition& f = (p & 1) != 0 ? session.settings.flash2 : session.settings.flash1;
      tevarro::PortOperation operation(session.parallel_port, session.work_tabs, rig.fuzz.dialogs, session.catalogue);
      if (operation.ok()) jtag.flash.EraseChipAt(tevarro::FlashStart(f), (p & 2) != 0, (p & 4) != 0);
      break;
    }
    case 5:
      with_trap([&] {
        rig.buffer.assign((p & 8) != 0 ? count / 2 : count, 0);
        const std::int64_t read = jtag.trap.ReadEeprom(rig.buffer, 0, count, trap_address);
        if (read > static_cast<std::int64_t>(rig.buffer.size())) Fault();
      });
      break;
    default:
      with_trap([&] { jtag.trap.WriteEeprom(rig.source.data(), 0, count, trap_address); });
      break;
  }
  // Every way out of an operation leaves the cable and the program as they were before it.
  if (jtag.tap.dcu_reset() || !session.work_tabs.Enabled() || rig.port.permissions_held() != 0) Fault();
  return 0;
}
