// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capture_state.h"

#include "shell/catalogue_keys.h"
#include "shell/safe_file.h"

namespace tevarro {

namespace {

constexpr int kDefaultCaptureWidth = 720;

}  // namespace

CaptureState::CaptureState(Settings& settings, MessageCatalogue& catalogue, DialogHost& dialogs,
                           SharedFileDialogs& file_dialogs)
    : settings_(settings), catalogue_(catalogue), dialogs_(dialogs), file_dialogs_(file_dialogs) {}

void CaptureState::DecodeFrame(const std::uint8_t* bytes, std::size_t length) {
  // The size list only offers capture widths; anything else would come from a damaged settings
  // value and is decoded at the default width rather than refused.
  const int width = IsCaptureWidth(settings_.CaptureWidth) ? settings_.CaptureWidth : kDefaultCaptureWidth;
  decoder_.Decode(bytes, length, width, picture_);
  displayed_format_ = DisplayFormatOf(settings_);
  displayed_ = DisplayPicture(picture_, displayed_format_);
  picture_changed.Emit();
}

void CaptureState::ReadFrameFile() {
  auto choice = file_dialogs_.Open(catalogue_.Text(Key::FrameFileFilter));
  if (!choice) return;
  std::string bytes;
  Message error;
  ReadFailure failure = ReadFailure::None;
  if (!ReadWholeFile(choice->path, bytes, error, kMaxFrameFileBytes, &failure)) {
    // The file-in-use text covers a file that cannot be opened; the rest need their own words.
    dialogs_.ShowError(failure == ReadFailure::CannotOpen ? Message(Key::FileInUse) : error);
    return;
  }
  DecodeFrame(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void CaptureState::SaveDisplayedPictureAs() {
  if (!HasPicture()) return;
  auto choice = file_dialogs_.Save(kPictureSaveFilter, "", kPictureSaveFilterJpeg);
  if (!choice) return;
  const PictureFileKind kind =
      choice->filter_index == kPictureSaveFilterBmp ? PictureFileKind::Bmp : PictureFileKind::Jpeg;
  Message error;
  if (!SaveDisplayedPicture(choice->path, kind, error)) dialogs_.ShowError(error);
}

bool CaptureState::SaveDisplayedPicture(const std::string& path, PictureFileKind kind, Message& error) const {
  return SavePictureFile(path, displayed_, kind, settings_.CalidadJPEG, error);
}

}  // namespace tevarro
