// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/own_texts.h"

#include <array>

namespace tevarro {

namespace {

struct OwnTextRow {
  OwnText id;
  std::string_view text;
};

constexpr OwnTextRow kOwnTexts[] = {
    {OwnText::NoTableImage, "No table image is loaded."},
    {OwnText::NoPictureToEncode, "There is no picture to encode."},
    {OwnText::NoPictureToSave, "There is no picture to save."},
    {OwnText::NoSerialPortToSend, "This program has no serial port to send the command on."},
    {OwnText::PortRefusedSettings, "The serial port \"{1}\" did not accept the new settings: {2}"},
    {OwnText::PortNotFound,
     "The serial port {1} does not exist. Check that the cable or the USB adapter is plugged in and that the port "
     "name is right."},
    {OwnText::PortNotSerial, "{1} is not a serial port. Choose a serial device such as /dev/ttyUSB0 or /dev/ttyS0."},
    {OwnText::PortPermission,
     "No permission to use the serial port {1}. Add your user to the group that owns it, {2} (sudo usermod -aG {2} "
     "$USER), then log out and in again."},
    {OwnText::PortInUse,
     "The serial port {1} is in use by another program. Close that program (a terminal, a modem manager) and choose "
     "the port again."},
    {OwnText::PortOpenFailed, "Cannot open the serial port {1}: {2}. Check the cable and the port, then choose the port again."},
    {OwnText::NoParallelBackend, "No parallel port backend is configured."},
    {OwnText::DirectNeedsPrivilege,
     "Direct register access at {1} needs root or CAP_SYS_RAWIO. Run as root, or use the ppdev backend "
     "(modprobe ppdev; members of group lp need no root)."},
    {OwnText::DirectLockedDown,
     "Direct register access at {1} is blocked by kernel lockdown / Secure Boot. Use the ppdev backend instead "
     "(modprobe ppdev; members of group lp need no root)."},
    {OwnText::DirectNoIoPorts,
     "Direct register access at {1}: this kernel has no I/O port access. Use the ppdev backend (modprobe ppdev)."},
    {OwnText::DirectFailed, "Direct register access at {1} failed: {2}."},
    {OwnText::DirectNotOnThisProcessor,
     "Direct register access exists only on x86 processors; use ppdev (ppdev:/dev/parport0)."},
    {OwnText::PpdevMissing,
     "{1} does not exist. Load the driver with \"modprobe ppdev\" (the port itself needs parport_pc), or choose "
     "another port."},
    {OwnText::PpdevPermission,
     "No permission to use {1}. Add your user to group lp (\"sudo usermod -aG lp $USER\"), then log out and in "
     "again."},
    {OwnText::PpdevNoPort, "No parallel port behind {1}. Load its driver with \"modprobe parport_pc\"."},
    {OwnText::PpdevBusy, "{1} is in use by another program or driver (unload lp with \"modprobe -r lp\")."},
    {OwnText::PpdevFailed, "Claiming {1} failed: {2}."},
    {OwnText::PpdevNoPortAtBase,
     "No parallel port at {1} is known to the kernel. Load its driver (\"modprobe parport_pc\" and \"modprobe "
     "ppdev\"), or name the device (ppdev:/dev/parport0)."},
    {OwnText::PortTraceNotOpened, "Cannot open the port trace \"{1}\": {2}."},
    {OwnText::PpdevUnavailable, "ppdev is not available on this system."},
    {OwnText::SimulatedPortOnly, "The simulated parallel port exists only with the simulated decoder (--simulate, --lpt sim)."},
};

}  // namespace

std::string OwnMessage(OwnText id, std::initializer_list<std::string_view> values) {
  std::string_view text;
  for (const auto& row : kOwnTexts)
    if (row.id == id) text = row.text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < values.size()) out += *(values.begin() + n);
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace tevarro
