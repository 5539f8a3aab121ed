// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text of the program as keys and values until a host shows it. The core never words a message
// itself: it names catalogue texts and own texts, and puts the words that are not ours (an
// address, a file name, the system's reason, bytes from the wire) beside them as values. A host
// renders the whole in the language it has chosen, so a dialog, the log line beside it and the
// command line's output are in one language, and a change of language reaches them all.
//
//   Message(Key::ErrorAtAddress) + " " + Hex8(address)           catalogue text, then a value
//   Message(OwnText::PortInUse, {device})                         own text, {1} filled
//   Message(OwnText::PortRefusedSettings, {device, reason})       reason: a Message of its own
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "shell/catalogue_keys.h"
#include "shell/own_texts.h"

namespace tevarro {

class MessageCatalogue;

class Message {
 public:
  // A value of an own text: a message of its own, or words shown as they are.
  class Arg;

  Message() = default;
  // A catalogue text.
  Message(Key key);  // NOLINT(google-explicit-constructor): a key is a message
  // An own text; values fill its {1}, {2}, {3}... in order.
  Message(OwnText id, std::initializer_list<Arg> values = {});
  // Words that are not ours: bytes from the wire, a path, a number, the system's reason.
  static Message Raw(std::string text);

  // This message followed by another (the catalogue's texts are joined like this, with numbers
  // and addresses between them).
  Message& operator+=(const Message& next);
  Message& operator+=(std::string_view raw);
  friend Message operator+(Message a, const Message& b) { return a += b; }
  friend Message operator+(Message a, std::string_view raw) { return a += raw; }
  friend Message operator+(Message a, const std::string& raw) { return a += std::string_view(raw); }
  friend Message operator+(Message a, const char* raw) { return a += std::string_view(raw); }
  friend Message operator+(Message a, Key key) { return a += Message(key); }

  bool empty() const { return parts_.empty(); }
  // Whether the message names this text anywhere, values included (for tests and for hosts that
  // pick an icon or a severity by what was said).
  bool Mentions(Key key) const;
  bool Mentions(OwnText id) const;

  friend bool operator==(const Message& a, const Message& b);

  // The text in the catalogue's language; without a catalogue, in the built-in Spanish.
  friend std::string Render(const Message& message, const MessageCatalogue* catalogue);

 private:
  enum class Kind : std::uint8_t { Catalogue, Own, Raw };
  struct Part {
    Kind kind = Kind::Raw;
    std::uint16_t id = 0;  // the Key or the OwnText
    std::string raw;
    std::vector<Message> values;
  };
  std::vector<Part> parts_;

  friend bool operator==(const Part& a, const Part& b);
};

class Message::Arg {
 public:
  Arg(Message m) : message_(std::move(m)) {}                 // NOLINT(google-explicit-constructor)
  Arg(Key key) : message_(key) {}                            // NOLINT(google-explicit-constructor)
  Arg(std::string text) : message_(Raw(std::move(text))) {}  // NOLINT(google-explicit-constructor)
  Arg(std::string_view text) : message_(Raw(std::string(text))) {}  // NOLINT(google-explicit-constructor)
  Arg(const char* text) : message_(Raw(text)) {}             // NOLINT(google-explicit-constructor)
  const Message& message() const { return message_; }

 private:
  Message message_;
};

std::string Render(const Message& message, const MessageCatalogue* catalogue);
inline std::string Render(const Message& message, const MessageCatalogue& catalogue) {
  return Render(message, &catalogue);
}

}  // namespace tevarro
