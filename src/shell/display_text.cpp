// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/display_text.h"

namespace tevarro {

namespace {

// Makes control characters visible as \xNN text, one escape per byte. EscapeControlCharacters
// walks UTF-8 and asks EscapedSequenceAt how many bytes to escape at each position;
// EscapeControlBytes does the same for single-byte cp1252 text. Other bytes are copied unchanged,
// backslashes included.
void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
}

// Tab passes as it is, but a line feed counts as control and becomes \x0A.
bool IsControlByte(unsigned char b) { return (b < 0x20 && b != '\t') || b == 0x7F; }

// The length of the UTF-8 sequence at text[i] when it encodes a character to escape, else 0.
std::size_t EscapedSequenceAt(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (IsControlByte(b0)) return 1;
  // The length test keeps a sequence cut off at the end of the text from being read past it.
  if (i + 1 < text.size() && b0 == 0xC2) {
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if (b1 >= 0x80 && b1 <= 0x9F) return 2;  // U+0080..U+009F
  }
  if (i + 2 < text.size() && b0 == 0xE2) {
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    const auto b2 = static_cast<unsigned char>(text[i + 2]);
    // Line and paragraph separators and direction controls, which can break or reorder displayed
    // text.
    if (b1 == 0x80 && b2 >= 0xA8 && b2 <= 0xAE) return 3;  // U+2028..U+202E
    if (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) return 3;  // U+2066..U+2069
  }
  return 0;
}

}  // namespace

std::string EscapeControlCharacters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    if (const std::size_t n = EscapedSequenceAt(utf8, i); n > 0) {
      AppendEscaped(out, utf8.substr(i, n));
      i += n;
    } else {
      out += utf8[i++];
    }
  }
  return out;
}

std::string EscapeControlBytes(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (char ch : cp1252) {
    const auto b = static_cast<unsigned char>(ch);
    // The five byte values to which cp1252 assigns no character.
    const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    if (IsControlByte(b) || undefined) {
      AppendEscaped(out, std::string_view(&ch, 1));
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace tevarro
