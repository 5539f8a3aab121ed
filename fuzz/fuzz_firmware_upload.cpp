// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware upload with the decoder side played by the input: the boot loader's serial replies
// and every status-register read of the parallel handshake. Whatever a misbehaving, stuck or
// absent loader puts on the wires, the upload must end (success or a reported failure), give the
// port permission back and hand the work tabs back.
//
// Input: byte 0 picks the upload (bits 0-1 the address item, and with it the command and whether
// the end of programming is awaited; bit 2 progress labels; bits 6-7 the image size: 3, 16, 251
// or 12289 bytes) and the cable (bit 3 the port needs the permission step, bit 4 that step is
// refused, bit 5 the status reads 0x00 instead of 0xFF once the input is used up). The rest is
// read from the front by two readers: the serial side takes a reply up to the next 0xFF (a 0xFE
// where a reply would start is the reply time-out instead), and each status read during the
// parallel part takes the next byte; at a refresh point of the upload a 0xFD brings a reply
// there and then, as a window host's event dispatcher may. fuzz/peer_seeds.cpp makes the seeds.
//
// Inputs of 4 KiB at most: the seeds are smaller, and a longer input only repeats replies.
// libFuzzer options: -max_len=4096
#include <cstddef>
#include <cstdint>

#include "input_port.h"
#include "peer_rigs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tevarro::fuzz::InputPort port;
  static tevarro::fuzz::UploadRig rig(port);
  if (size == 0) return 0;
  tevarro::Session& session = *rig.fuzz.session;
  tevarro::FirmwareUpload& upload = session.firmware_upload;

  const std::uint8_t options = data[0];
  tevarro::fuzz::InputCursor input{data + 1, size - 1};
  port.Begin(input, tevarro::fuzz::InputPort::Unit::Byte, (options & 0x20) != 0 ? 0x00 : 0xFF, (options & 0x08) != 0,
             (options & 0x10) == 0);
  rig.Start(options, &input);
  rig.Feed(input);
  // The time-out at the end must have ended the upload, one way or another; and a success is
  // reported only for an image that went out whole.
  const bool false_success = upload.last_result().ending == tevarro::UploadEnding::Succeeded &&
                             upload.last_result().done != rig.images[options >> 6].size();
  if (upload.running() || false_success || session.busy.Held() || !session.work_tabs.Enabled() ||
      port.permissions_held() != 0)
    __builtin_trap();
  return 0;
}
