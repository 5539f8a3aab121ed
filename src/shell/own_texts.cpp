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
    {OwnText::PortPermissionRootOnly,
     "No permission to use the serial port {1}: it belongs to root alone. Ask the administrator to give it to the "
     "dialout group (a udev rule), then add your user to that group (sudo usermod -aG dialout $USER) and log in "
     "again."},
    {OwnText::PortWentAway,
     "The serial device {1} went away (unplugged, or the program behind it ended); the port is closed. Plug it in "
     "again and choose the port on the \"Configuración\" page."},
    {OwnText::ReplyTooLong,
     "A reply longer than {1} characters was dropped: this is not the decoder's service monitor talking. Check the "
     "port's speed and parity and the cable."},
    {OwnText::FileCannotOpen, "Cannot open \"{1}\": {2}"},
    {OwnText::FileCannotRead, "Cannot read \"{1}\": {2}"},
    {OwnText::FileIsAFolder, "Cannot read \"{1}\": it is a folder. Choose a file."},
    {OwnText::FileIsNotRegular, "Cannot read \"{1}\": it is not a regular file. Choose a file."},
    {OwnText::FileTooLarge, "Cannot read \"{1}\": the file is larger than {2} bytes, too large for what is asked here."},
    {OwnText::FileCannotFollowLink, "Cannot follow the link \"{1}\": {2}"},
    {OwnText::FileCannotCreateBeside, "Cannot create a file beside \"{1}\": {2}"},
    {OwnText::FileCannotKeepMode, "Cannot keep the mode of \"{1}\": {2}"},
    {OwnText::FileCannotWrite, "Cannot write \"{1}\": {2}"},
    {OwnText::FileCannotReplace, "Cannot replace \"{1}\": {2}"},
    {OwnText::SaveTargetIsAFolder, "Cannot write \"{1}\": it is a folder. Choose a file name."},
    {OwnText::SaveTargetIsNotRegular, "Cannot write \"{1}\": it is not a regular file (a device or a pipe)."},
    {OwnText::SaveTargetProtected,
     "Cannot write \"{1}\": the file is write-protected. Make it writable (chmod u+w) or choose another name."},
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
