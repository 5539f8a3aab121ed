// SPDX-License-Identifier: GPL-3.0-or-later
// The JTAG engine against a target whose TDO is the input: identification, target memory reads
// and writes, the trap's EEPROM commands, flash programming and chip erase. Whatever a
// misbehaving, stuck or absent target answers, the operation must end, store nothing outside its
// buffers, report no more than it was asked for, release the DCU reset line and give the port
// permission and the work tabs back.
//
// Input: byte 0 picks the operation (byte 0 % 7, in the order of JtagStep) and, in byte 0 / 7,
// the cable: bits 0-1 what TDO does once the input is used up (3: it floats high, as with no
// target, which the driver reads as a stream of 0xFF bytes and drains a thousand of; else it
// stays low, as a live target with nothing to say), bit 2 the port needs the permission step,
// bit 3 that step is refused, bit 4 the trap is loaded already (a later operation of the run:
// the trap steps then cost a few hundred bytes of input instead of the routine's
// acknowledgements). Byte 1 gives the operation's parameters (peer_rigs.h). From byte 2 on,
// every status read takes the next bit, least significant first, as TDO. fuzz/peer_seeds.cpp
// makes the seeds.
//
// Inputs of 4 KiB at most: the deepest seed, a trap load with a block read, erased, programmed
// and verified, is 3 KiB, and the cost of an input grows with its length.
// libFuzzer options: -max_len=4096
#include <cstddef>
#include <cstdint>

#include "input_port.h"
#include "peer_rigs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tevarro::fuzz::InputPort port;
  static tevarro::fuzz::JtagRig rig(port);
  if (size < 2) return 0;
  tevarro::Session& session = *rig.fuzz.session;
  const auto step = static_cast<tevarro::fuzz::JtagStep>(data[0] % tevarro::fuzz::kJtagSteps);
  const int cable = data[0] / tevarro::fuzz::kJtagSteps;
  tevarro::fuzz::InputCursor input{data + 2, size - 2};
  port.Begin(input, tevarro::fuzz::InputPort::Unit::TdoBit, (cable & 3) == 3 ? 0xFF : 0x00, (cable & 4) != 0,
             (cable & 8) == 0);
  const bool sane = rig.Run(step, data[1], (cable & 16) != 0);
  // Every way out of an operation leaves the cable and the program as they were before it.
  if (!sane || session.jtag.tap.dcu_reset() || !session.work_tabs.Enabled() || port.permissions_held() != 0)
    __builtin_trap();
  return 0;
}
