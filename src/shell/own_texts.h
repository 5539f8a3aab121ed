// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own messages, beside the catalogue: situations the catalogue has no text for (the
// serial port's failures on Linux, states the window never reaches but a command can). One row
// each, in English; "{1}", "{2}" and "{3}" stand for the values the caller gives, in order.
#include <initializer_list>
#include <string>
#include <string_view>

namespace tevarro {

enum class OwnText {
  NoTableImage,
  NoPictureToEncode,
  NoPictureToSave,
  NoSerialPortToSend,
  PortRefusedSettings,  // {1} port, {2} the port's reason
  PortNotFound,         // {1} device
  PortNotSerial,        // {1} device
  PortPermission,       // {1} device, {2} group
  PortInUse,            // {1} device
  PortOpenFailed,       // {1} device, {2} the system's words
  PortPermissionRootOnly,  // {1} device
  PortWentAway,            // {1} device
  ReplyTooLong,            // {1} the longest reply taken
  // Files read and written ({1} the file as given; {2} the system's words where there are some).
  FileCannotOpen,
  FileCannotRead,
  FileIsAFolder,
  FileIsNotRegular,
  FileTooLarge,  // {2} the largest size taken, in bytes
  FileCannotFollowLink,
  FileCannotCreateBeside,
  FileCannotKeepMode,
  FileCannotWrite,
  FileCannotReplace,
  SaveTargetIsAFolder,
  SaveTargetIsNotRegular,
  SaveTargetProtected,
};

// The text of id with its placeholders filled from values.
std::string OwnMessage(OwnText id, std::initializer_list<std::string_view> values = {});

}  // namespace tevarro
