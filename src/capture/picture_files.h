// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two files a captured picture is saved as: a Windows bitmap (24 bits per pixel) and a
// baseline colour JPEG with the quality setting.
#include <string>

#include "capture/captured_picture.h"
#include "shell/message.h"

namespace tevarro {

enum class PictureFileKind { Bmp, Jpeg };

// A bottom-up 24-bit BITMAPINFOHEADER bitmap, rows padded to four bytes.
std::string EncodeBmp(const CapturedPicture& picture);
// A baseline JFIF file of the picture; quality is brought into 1..100. False with the encoder's
// reason when it fails (an empty picture, for one).
bool EncodeJpeg(const CapturedPicture& picture, int quality, std::string& jpeg, Message& error);

// Writes the picture as the kind of file asked for, replacing path safely; false with the reason.
bool SavePictureFile(const std::string& path, const CapturedPicture& picture, PictureFileKind kind, int quality,
                     Message& error);

}  // namespace tevarro
