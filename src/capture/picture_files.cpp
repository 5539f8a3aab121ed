// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/picture_files.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "shell/safe_file.h"
#include "shell/own_texts.h"

namespace tevarro {

namespace {

// Encodes a picture in memory as a bitmap or a JPEG and then writes the finished bytes to disk.
// The bitmap is assembled by hand from little-endian fields, while the JPEG comes from libjpeg,
// whose fatal errors jump back into the encoder and become an ordinary failure result. Nothing is
// written unless encoding has succeeded.
void PutLe16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutLe32(std::string& s, std::uint32_t v) {
  PutLe16(s, v & 0xFFFF);
  PutLe16(s, v >> 16);
}

// libjpeg reports a fatal error by calling error_exit, which by default ends the process. The
// core never ends the process: jump back to the encoder with the message instead.
struct JpegErrorManager {
  // Must stay the first member: libjpeg hands back only a pointer to this base, and JpegErrorExit
  // casts it to the whole structure.
  jpeg_error_mgr base;
  std::jmp_buf resume;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  // error_exit must not return to libjpeg. The jump is valid only while EncodeJpeg, which called
  // setjmp, is still running.
  std::longjmp(err->resume, 1);
}

// Replaces libjpeg's default output, which prints messages to stderr.
void JpegSilentMessage(j_common_ptr) {}

}  // namespace

std::string EncodeBmp(const CapturedPicture& picture) {
  constexpr std::uint32_t kHeaderBytes = 14 + 40;
  const std::uint32_t row_bytes = static_cast<std::uint32_t>(picture.RowBytes());
  // Rounds up to a multiple of four: a row of 5 pixels has 15 bytes and takes 16.
  const std::uint32_t padded_row = (row_bytes + 3) & ~3u;
  const std::uint32_t image_bytes = padded_row * static_cast<std::uint32_t>(picture.height);
  std::string s;
  s.reserve(kHeaderBytes + image_bytes);
  // BITMAPFILEHEADER
  s += "BM";
  PutLe32(s, kHeaderBytes + image_bytes);
  PutLe32(s, 0);
  // Offset of the pixel data, 54, as no palette lies between the headers and the rows.
  PutLe32(s, kHeaderBytes);
  // BITMAPINFOHEADER: positive height, so rows are stored bottom-up.
  PutLe32(s, 40);
  PutLe32(s, static_cast<std::uint32_t>(picture.width));
  PutLe32(s, static_cast<std::uint32_t>(picture.height));
  PutLe16(s, 1);
  PutLe16(s, 24);
  PutLe32(s, 0);  // BI_RGB
  PutLe32(s, image_bytes);
  PutLe32(s, 3780);  // 96 dots per inch, in pixels per metre
  PutLe32(s, 3780);
  PutLe32(s, 0);
  PutLe32(s, 0);
  const std::string padding(padded_row - row_bytes, '\0');
  for (int y = picture.height - 1; y >= 0; --y) {
    s.append(reinterpret_cast<const char*>(picture.Row(y)), row_bytes);
    s += padding;
  }
  return s;
}

bool EncodeJpeg(const CapturedPicture& picture, int quality, std::string& jpeg, Message& error) {
  if (picture.Empty()) {
    error = Message(OwnText::NoPictureToEncode);
    return false;
  }
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegErrorExit;
  err.base.output_message = JpegSilentMessage;
  // Set before the first libjpeg call that can fail, since each one may land here.
  if (setjmp(err.resume)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    error = Message(OwnText::JpegEncoderFailed, {std::string(err.message)});
    return false;
  }
  jpeg_create_compress(&cinfo);
  // libjpeg allocates the output buffer itself and leaves it to the caller, so it is released with
  // free on both paths.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = 3;
  // libjpeg-turbo takes the rows in the picture's own byte order.
  cinfo.in_color_space = JCS_EXT_BGR;
  // Needs in_color_space already set, and comes before the quality call because it resets the
  // quantization tables.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);  // TRUE: baseline tables only
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.Row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Flushes the remaining data and sets the final buffer and size, so the copy below has to wait
  // for it.
  jpeg_finish_compress(&cinfo);
  jpeg.assign(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return true;
}

bool SavePictureFile(const std::string& path, const CapturedPicture& picture, PictureFileKind kind, int quality,
                     Message& error) {
  std::string bytes;
  if (kind == PictureFileKind::Bmp) {
    // EncodeBmp has no failure result, so an empty picture is refused here; EncodeJpeg makes that
    // check itself.
    if (picture.Empty()) {
      error = Message(OwnText::NoPictureToSave);
      return false;
    }
    bytes = EncodeBmp(picture);
  } else if (!EncodeJpeg(picture, quality, bytes, error)) {
    return false;
  }
  return WriteFileSafely(path, bytes, error);
}

}  // namespace tevarro
