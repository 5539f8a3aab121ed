// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Imagen" page's state: the picture last decoded, the picture as the page shows it, and the
// page's two commands. The width and the display format are read from the settings at each
// decoding, so a change takes effect at the next one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/captured_picture.h"
#include "capture/frame_decoder.h"
#include "capture/picture_display.h"
#include "capture/picture_files.h"
#include "shell/file_dialogs.h"
#include "shell/host.h"
#include "shell/message_catalogue.h"
#include "shell/observable.h"
#include "shell/settings.h"

namespace tevarro {

// The save dialog's filter is fixed (not from the catalogue); entry 2, JPEG, is preselected.
inline constexpr const char* kPictureSaveFilter = "Archivo Bitmap de Windows (BMP)|*.bmp|Archivo JPEG (JPG)|*.jpg|";
inline constexpr int kPictureSaveFilterBmp = 1;
inline constexpr int kPictureSaveFilterJpeg = 2;

class CaptureState {
 public:
  CaptureState(Settings& settings, MessageCatalogue& catalogue, DialogHost& dialogs, SharedFileDialogs& file_dialogs);

  // DecodeFrame: builds the picture from a frame with the current width, displays it in the
  // current format, and tells the page. Used by the JTAG frame read and by ReadFrameFile.
  void DecodeFrame(const std::uint8_t* bytes, std::size_t length);

  // Whether a picture exists ("Guardar como..." is enabled only then).
  bool HasPicture() const { return !picture_.Empty(); }
  // CapturedPicture: width x 576, as decoded.
  const CapturedPicture& Picture() const { return picture_; }
  // The picture as the page shows it and saves it.
  const CapturedPicture& Displayed() const { return displayed_; }
  // The format the displayed picture was made in.
  DisplayFormat displayed_format() const { return displayed_format_; }

  // "Leer archivo...": asks for a raw frame file and decodes it; a file that cannot be read is
  // reported with Key::FileInUse and changes nothing.
  void ReadFrameFile();
  // "Guardar como...": asks for a file and saves the displayed picture as the chosen entry says.
  // Does nothing without a picture. A failed write is reported and leaves any old file intact.
  void SaveDisplayedPictureAs();
  // Saves the displayed picture to path; JPEG with the CalidadJPEG setting. False with the reason.
  bool SaveDisplayedPicture(const std::string& path, PictureFileKind kind, Message& error) const;

  // The picture changed (a new decoding).
  Signal<> picture_changed;

 private:
  Settings& settings_;
  MessageCatalogue& catalogue_;
  DialogHost& dialogs_;
  SharedFileDialogs& file_dialogs_;
  FrameDecoder decoder_;
  CapturedPicture picture_;
  CapturedPicture displayed_;
  DisplayFormat displayed_format_ = DisplayFormat::Standard4_3;
};

}  // namespace tevarro
