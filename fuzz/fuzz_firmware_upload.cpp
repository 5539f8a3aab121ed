// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware upload with the decoder side played by the input: the boot loader's serial replies
// and every status-register read of the parallel handshake. Whatever a misbehaving, stuck or
// absent loader puts on the wires, the upload must end (success or a reported failure), give the
// port permission back and hand the work tabs back.
//
// Input: byte 0 picks the upload (bits 0-1 the address item, and with it the command and whether
// the end of programming is awaited; bit 2 progress labels; bit 3 the port needs the permission
// step, bit 4 that step is refused; bit 5 an idle status of 0x00 instead of 0xFF once the input
// is used up; bits 6-7 the image size: 3, 16, 251 or 12289 bytes). The rest is read from the
// front by two readers: the serial side takes a reply up to the next 0xFF (a 0xFE where a reply
// would start is the reply time-out instead), and each status read during the parallel part
// takes the next byte.
//
// Recommended: -max_len=4096 (the seeds are far smaller; a longer input only repeats replies).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_host.h"
#include "input_port.h"

namespace {

struct Rig {
  Rig() {
    fuzz.session->parallel_port.SetIo(port);
    for (std::size_t size : {3u, 16u, 251u, 12289u}) {
      std::vector<std::uint8_t> image(size);
      for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 37 + 11);
      images.push_back(std::move(image));
    }
  }
  tevarro::fuzz::FuzzSession fuzz;
  tevarro::fuzz::InputPort port;
  std::vector<std::vector<std::uint8_t>> images;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  if (size == 0) return 0;
  rig.fuzz.Rest();
  tevarro::Session& session = *rig.fuzz.session;
  tevarro::FirmwareUpload& upload = session.firmware_upload;

  const std::uint8_t options = data[0];
  tevarro::fuzz::InputCursor input{data + 1, size - 1};
  rig.port.Begin(input, tevarro::fuzz::InputPort::Unit::Byte, (options & 0x20) != 0 ? 0x00 : 0xFF,
                 (options & 0x08) != 0, (options & 0x10) == 0);
  upload.ChooseAddress(options & 3);
  session.settings.Progreso = (options & 0x04) != 0;
  upload.Start(rig.images[options >> 6]);

  while (!input.empty()) {
    if (input.data[input.at] == 0xFE) {
      ++input.at;
      session.serial_link.OnReplyTimeout();
      continue;
    }
    session.serial_link.OnReceived(input.TakeChunk());
  }
  // The decoder says nothing more: the reply time-out fires, and that must end the upload.
  if (upload.running()) session.serial_link.OnReplyTimeout();
  if (upload.running() || !session.work_tabs.Enabled() || rig.port.permissions_held() != 0) __builtin_trap();
  return 0;
}
